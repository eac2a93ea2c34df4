#pragma once

#include "OrvinodeProfileRequests.h"

#include <QWidget>
#include <memory>

namespace Ui {
class ProfileList;
}

// The web-interface client of an OrviNode for the device tree's drop-to-upload: pings the node and
// uploads firmware. It is never shown; its list and buttons have no function.
class OrvinodeProfileList : public QWidget
{
    Q_OBJECT
public:
    explicit OrvinodeProfileList(const QString& address, QWidget* parent = nullptr);
    ~OrvinodeProfileList() override;

    OrvinodeProfileRequests* requests() const { return m_requests; }

    void pingWebInterface();
    bool uploadFirmware(const QString& path);

signals:
    void updateLog(const QByteArray& text, bool show = true);

private:
    std::unique_ptr<Ui::ProfileList> ui;
    OrvinodeProfileRequests* m_requests;
};
