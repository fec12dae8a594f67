// A fresh program for every test: the headless backend reset, every
// program-wide variable back at its starting value.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "platform/headless/headless.h"

void ResetProgramState();

// The hash of the fortieth frame of the windowed scene with the snow seeded by
// 2027: the committed year's picture, which any change to what the scene
// draws moves.
constexpr uint64_t referenceFrameHash = 0x4a38a31d2136f652ull;

class ProgramTest : public ::testing::Test {
protected:
    void SetUp() override { ResetProgramState(); }
    void TearDown() override { ResetProgramState(); }
};

// A test run inside a fresh scratch folder holding an empty data folder, made
// the current directory for the test and removed after it.
class DataFolderTest : public ProgramTest {
protected:
    void SetUp() override;
    void TearDown() override;
    std::string folder;
    std::string previous;
};

// Runs the whole program as the process entry does, the start-up worker
// started first (unless switched off), answering the first question with No
// (windowed).
int RunWindowed();
// Index of the first call-log entry starting with prefix, or -1.
int FirstCall(const std::string& prefix, int from = 0);
