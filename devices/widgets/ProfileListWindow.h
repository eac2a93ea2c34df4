#pragma once

#include <QWidget>
#include <memory>

class QLabel;
class QListWidget;
class QPushButton;
namespace Ui {
class ProfileList;
}

// The frame the profile-list windows of switches and DMX nodes share: the profile rows in a
// scroll area, a message line under them for errors and answers, and Delete and Replace acting
// on the selected rows.
class ProfileListWindow : public QWidget
{
    Q_OBJECT
public:
    ~ProfileListWindow() override;

    QListWidget* list() const { return m_list; }
    QLabel* messageLine() const { return m_message; }

signals:
    void updateLog(const QByteArray& text, bool show = true);

public slots:
    virtual void processDelete() = 0;
    virtual void processReplace() = 0;
    // Reads the list from the device again, as a show does.
    virtual void reload() = 0;

protected:
    // Titled with the address; closing it never ends the program.
    explicit ProfileListWindow(const QString& address, QWidget* parent = nullptr);

    QPushButton* deleteButton() const;
    QPushButton* replaceButton() const;
    // Shows a text meant for display on the message line, line breaks as blanks.
    void showMessage(const QByteArray& text);
    // A list that loaded ends what the last error said; other answers stay.
    void clearErrorMessage();

private:
    std::unique_ptr<Ui::ProfileList> ui;
    QListWidget* m_list;
    QLabel* m_message;
    bool m_messageIsError = false;
};
