#pragma once

#include "NodeProfileRequests.h"
#include "ProfileListWindow.h"

// The window of the forty profiles of a DMX node: lists them, deletes or replaces the profiles of the
// selected rows, and uploads profiles and firmware for the device tree's drop-to-upload.
class NodeProfileList : public ProfileListWindow
{
    Q_OBJECT
public:
    explicit NodeProfileList(const QString& address, QWidget* parent = nullptr);

    NodeProfileRequests* requests() const { return m_requests; }

    void pingWebInterface();
    bool uploadFirmware(const QString& path);
    // number: the profile, 1 … 40.
    bool uploadProfile(const QString& path, int number);

public slots:
    void processDelete() override;
    void processReplace() override;
    void reload() override;

protected:
    void showEvent(QShowEvent* event) override;

private slots:
    void showRows(const QStringList& texts);
    void showAnswer(const QByteArray& text, bool show);

private:
    // The profile numbers of the selected rows.
    QList<int> selectedProfiles() const;

    NodeProfileRequests* m_requests;
};
