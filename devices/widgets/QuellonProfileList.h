#pragma once

#include "QuellonProfileRequests.h"

#include <QWidget>
#include <memory>

class QLabel;
class QListWidget;
namespace Ui {
class ProfileList;
}

// The window of the ten profile slots of a switch: lists them, deletes or replaces the profile of the
// selected slot, and uploads profiles and firmware for the device tree's drop-to-upload.
class QuellonProfileList : public QWidget
{
    Q_OBJECT
public:
    explicit QuellonProfileList(const QString& address, QWidget* parent = nullptr);
    ~QuellonProfileList() override;

    QuellonProfileRequests* requests() const { return m_requests; }
    QListWidget* list() const { return m_list; }
    QLabel* messageLine() const { return m_message; }

    void pingWebInterface();
    bool uploadFirmware(const QString& path);
    bool uploadProfile(const QString& path, const QString& slotName);

signals:
    void updateLog(const QByteArray& text, bool show = true);

public slots:
    void processDelete();
    void processReplace();
    void handleSelectionChanged();

protected:
    void showEvent(QShowEvent* event) override;

private slots:
    void showRows(const QList<QuellonProfileRequests::SlotRow>& rows);
    void showMessage(const QByteArray& text, bool show);

private:
    // The slot names of the selected rows that stand for a known slot.
    QStringList selectedSlots() const;

    std::unique_ptr<Ui::ProfileList> ui;
    QuellonProfileRequests* m_requests;
    QListWidget* m_list;
    QLabel* m_message;
};
