#include "DeviceTreeView.h"

DeviceTreeView::DeviceTreeView(QWidget* parent) : QTreeView(parent) {}
