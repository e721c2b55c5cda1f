#pragma once

#include "platform/wmi/debug_output.h"
#include "platform/wmi/row_source.h"

#include <gtest/gtest.h>

#include <memory>

namespace velqo::test {

// A test whose client reads the rows the test adds to source_, with the
// debug output captured for the assertions.
class FixedRowsTest : public ::testing::Test {
protected:
    FixedRowsTest() : source_(std::make_shared<wmi::FixedRowSource>()), installed_(source_) {}

    std::shared_ptr<wmi::FixedRowSource> source_;
    wmi::ScopedRowSource installed_;
    wmi::ScopedDebugOutputCapture debug_;
};

}  // namespace velqo::test
