#pragma once

#include <QSpinBox>

#include <memory>

class QActionGroup;
class QMenu;
class QSignalMapper;
class UniverseProtocols;

// A universe of one protocol: the protocol is chosen from the context menu, shown as the prefix,
// and limits the range; the value for the rest of the program is the universe key.
class UniverseSpinBox : public QSpinBox
{
    Q_OBJECT
public:
    // The protocol tables are the program's (GeneratorData's); they must outlive the box.
    explicit UniverseSpinBox(const UniverseProtocols& protocols, QWidget* parent = nullptr);
    ~UniverseSpinBox() override;

    void setProtocol(qint32 protocol);
    qint32 protocol() const { return m_protocol; }
    // The protocol in the high 32 bits, the universe in the low 32 bits.
    qint64 protocolUniverse() const;
    // What protocolUniverse() of a new box gives, without making one.
    static qint64 initialProtocolUniverse(const UniverseProtocols& protocols);

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private slots:
    void protocolTriggered(const QString& name);

private:
    const UniverseProtocols& m_protocols;
    qint32 m_protocol = 0;
    QSignalMapper* m_signalMapper = nullptr;
    QActionGroup* m_actionGroup = nullptr;
    std::unique_ptr<QMenu> m_menu;
};
