#pragma once

#include <QObject>

class ZarbDmxNode;

// Keeps patched fixture channels linked to the node ports that carry their universes.
class NodePatchMapper : public QObject
{
    Q_OBJECT
public:
    explicit NodePatchMapper(QObject* parent = nullptr);

public slots:
    // A node is about to be deleted: nothing may keep pointing at its ports.
    void removeNode(ZarbDmxNode* node);
    // A node's port configuration was read or changed.
    void nodeChanged(ZarbDmxNode* node);
};
