#include "NodePatchMapper.h"

NodePatchMapper::NodePatchMapper(QObject* parent) : QObject(parent) {}

void NodePatchMapper::removeNode(ZarbDmxNode*) {}

void NodePatchMapper::nodeChanged(ZarbDmxNode*) {}
