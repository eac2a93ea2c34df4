#pragma once

#include "NodeProfileRequests.h"

#include <QWidget>
#include <memory>

class QLabel;
class QListWidget;
namespace Ui {
class ProfileList;
}

// The window of the forty profiles of a DMX node: lists them, deletes or replaces the profiles of the
// selected rows, and uploads profiles and firmware for the device tree's drop-to-upload.
class NodeProfileList : public QWidget
{
    Q_OBJECT
public:
    explicit NodeProfileList(const QString& address, QWidget* parent = nullptr);
    ~NodeProfileList() override;

    NodeProfileRequests* requests() const { return m_requests; }
    QListWidget* list() const { return m_list; }
    QLabel* messageLine() const { return m_message; }

    void pingWebInterface();
    bool uploadFirmware(const QString& path);
    // number: the profile, 1 … 40.
    bool uploadProfile(const QString& path, int number);

signals:
    void updateLog(const QByteArray& text, bool show = true);

public slots:
    void processDelete();
    void processReplace();

protected:
    void showEvent(QShowEvent* event) override;

private slots:
    void showRows(const QStringList& texts);
    void showMessage(const QByteArray& text, bool show);

private:
    // The profile numbers of the selected rows.
    QList<int> selectedProfiles() const;

    std::unique_ptr<Ui::ProfileList> ui;
    NodeProfileRequests* m_requests;
    QListWidget* m_list;
    QLabel* m_message;
};
