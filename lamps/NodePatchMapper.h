#pragma once

#include <QObject>

// Keeps patched fixture channels linked to the node ports that carry their universes.
class NodePatchMapper : public QObject
{
    Q_OBJECT
public:
    explicit NodePatchMapper(QObject* parent = nullptr);
};
