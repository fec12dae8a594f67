// A fresh program for every test: the headless backend reset, every
// program-wide variable back at its starting value.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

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

// Writes bytes to a file of the current folder (a failed open fails the test).
void WriteFile(const char* path, const std::vector<unsigned char>& bytes);
// A JPEG of width x height RGB pixels, top row first, at full quality with
// no chroma subsampling, so its colours come back within a step or two.
std::vector<unsigned char> EncodeRgbJpeg(const std::vector<unsigned char>& rgb, int width, int height);

// Runs the whole program as the process entry does, the start-up worker
// started first (unless switched off), answering the first question with No
// (windowed).
int RunWindowed();
// Index of the first call-log entry starting with prefix, or -1.
int FirstCall(const std::string& prefix, int from = 0);
