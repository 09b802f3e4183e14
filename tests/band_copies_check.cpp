// Linked into every test program: a bitmap whose pixels another one shares
// must be given its own before rows go to ParallelRows, never inside a band
// (the copy would then be made, and could fail, on a pool thread while the
// other bands wait). Any test after which that happened fails the run.
#include <gtest/gtest.h>

#include <string>

#include "platform/bitmap.h"

namespace {

std::string& Offenders()
{
    static std::string names;
    return names;
}

class BandCopyWatch : public ::testing::EmptyTestEventListener {
    long m_before = 0;
    void OnTestStart(const ::testing::TestInfo&) override { m_before = Bitmap::UnsharedInParallelRows(); }
    void OnTestEnd(const ::testing::TestInfo& info) override
    {
        const ::testing::TestResult& result = *info.result();
        for (int i = 0; i < result.test_property_count(); ++i)
            if (std::string(result.GetTestProperty(i).key()) == "band_copies_expected")
                return;
        if (Bitmap::UnsharedInParallelRows() != m_before)
            Offenders() += std::string(" ") + info.test_suite_name() + "." + info.name();
    }
};

class BandCopyCheck : public ::testing::Environment {
    void TearDown() override
    {
        EXPECT_TRUE(Offenders().empty()) << "pixels made a bitmap's own inside a band of ParallelRows in:"
                                         << Offenders();
    }
};

[[maybe_unused]] const bool kRegistered = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new BandCopyWatch);
    ::testing::AddGlobalTestEnvironment(new BandCopyCheck);
    return true;
}();

} // namespace
