// A fresh program for every test: the headless backend reset, every
// program-wide variable back at its starting value.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/headless/headless.h"

void ResetProgramState();

class ProgramTest : public ::testing::Test {
protected:
    void SetUp() override { ResetProgramState(); }
    void TearDown() override { ResetProgramState(); }
};

// Runs the whole program as the process entry does, the start-up worker
// started first (unless switched off), answering the first question with No
// (windowed).
int RunWindowed();
// Index of the first call-log entry starting with prefix, or -1.
int FirstCall(const std::string& prefix, int from = 0);
