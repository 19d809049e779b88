#pragma once
// Shared fixture: all program-wide state reset before the test and after it, a fresh
// RecordingUi installed as the Ui services and a temporary folder for files of the test.
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "app/globals.h"
#include "app/run_error.h"
#include "platform/test_ui.h"

namespace mat::test {

class MatTest : public ::testing::Test {
 protected:
  // The reset runs before the fixtures built on this one make their members (a fixed
  // clock, a loaded window), so those are not undone, and again once they are gone.
  MatTest() {
    resetGlobals();
    setUi(&ui);
  }
  ~MatTest() override { resetGlobals(); }
  void SetUp() override { ASSERT_TRUE(tmp.isValid()); }

  QString tmpPath(const QString& name) const { return tmp.filePath(name); }

  RecordingUi ui;
  QTemporaryDir tmp;
};

}  // namespace mat::test
