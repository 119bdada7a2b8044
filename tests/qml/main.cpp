/*
 * Runs the QML tests, with Setup's slots preparing application and engine.
 */
#include "setup.h"

#include <QtQuickTest>

QUICK_TEST_MAIN_WITH_SETUP(mensurio, Setup)
