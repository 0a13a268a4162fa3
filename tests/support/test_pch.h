#pragma once
// Precompiled for the test programs: the client's common headers and the test frameworks.
#include "pch.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTest>
