#pragma once

#include "ProfileListWindow.h"
#include "QuellonProfileRequests.h"

// The window of the ten profile slots of a switch: lists them, deletes or replaces the profile of the
// selected slot, and uploads profiles and firmware for the device tree's drop-to-upload.
class QuellonProfileList : public ProfileListWindow
{
    Q_OBJECT
public:
    explicit QuellonProfileList(const QString& address, QWidget* parent = nullptr);

    QuellonProfileRequests* requests() const { return m_requests; }

    void pingWebInterface();
    bool uploadFirmware(const QString& path);
    bool uploadProfile(const QString& path, const QString& slotName);

public slots:
    void processDelete() override;
    void processReplace() override;
    void reload() override;
    void handleSelectionChanged();

protected:
    void showEvent(QShowEvent* event) override;

private slots:
    void showRows(const QList<QuellonProfileRequests::SlotRow>& rows);
    void showAnswer(const QByteArray& text, bool show);

private:
    // The slot names of the selected rows that stand for a known slot.
    QStringList selectedSlots() const;

    QuellonProfileRequests* m_requests;
};
