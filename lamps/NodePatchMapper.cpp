#include "NodePatchMapper.h"

NodePatchMapper::NodePatchMapper(QObject* parent) : QObject(parent) {}

void NodePatchMapper::removeNode(ZarbDmxNode*) {}
