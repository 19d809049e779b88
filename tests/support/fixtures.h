#pragma once
// Shared fixture: a fresh RecordingUi installed as the Ui services, the globals reset,
// the current error cleared and a temporary folder for files of the test.
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "app/globals.h"
#include "app/run_error.h"
#include "platform/test_ui.h"

namespace mat::test {

class MatTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setUi(&ui);
    resetGlobals();
    Err().clear();
    ASSERT_TRUE(tmp.isValid());
  }
  void TearDown() override { setUi(nullptr); }

  QString tmpPath(const QString& name) const { return tmp.filePath(name); }

  RecordingUi ui;
  QTemporaryDir tmp;
};

}  // namespace mat::test
