// The Qt headers that the tests include, compiled once per build: every test includes the whole
// of QtTest, which brings all of QtCore.
#pragma once
#include "widgets.h"
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUdpSocket>
#include <QtTest>
