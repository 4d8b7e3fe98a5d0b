// The stand-ins that load the picture libraries on first use: nothing loaded before the first call, the
// real function's answer from the first call on, whatever registers its arguments travel in, and one
// library however many threads call first at once.

#include <cairo.h>
#include <gtest/gtest.h>
#include <lcms2.h>
#include <libdeflate.h>
#include <link.h>

#include <atomic>
#include <cstring>
#include <latch>
#include <string>
#include <thread>
#include <vector>

namespace {

// How many objects of the process have this in their path.
int loadedCount(const char* part) {
    struct Search {
        const char* part;
        int found;
    } search{part, 0};
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) {
            auto* s = static_cast<Search*>(data);
            if (info->dlpi_name && std::strstr(info->dlpi_name, s->part)) ++s->found;
            return 0;
        },
        &search);
    return search.found;
}

// The first call into Cairo passes a pointer and six doubles: the binder keeps the vector registers as it
// keeps the integer ones, and the call returns through the real function.
TEST(PictureLibrariesOnDemand, TheFirstCallLoadsTheLibraryAndKeepsEveryArgument) {
    ASSERT_EQ(loadedCount("libcairo"), 0) << "Cairo was loaded before its first call";
    cairo_matrix_t m;
    cairo_matrix_init(&m, 1.5, -2.25, 3.125, 4.0, -5.5, 6.75);
    EXPECT_EQ(loadedCount("libcairo"), 1);
    EXPECT_EQ(m.xx, 1.5);
    EXPECT_EQ(m.yx, -2.25);
    EXPECT_EQ(m.xy, 3.125);
    EXPECT_EQ(m.yy, 4.0);
    EXPECT_EQ(m.x0, -5.5);
    EXPECT_EQ(m.y0, 6.75);
    // Later calls go straight to the library, doubles and pointers mixed.
    double x = 1, y = 1;
    cairo_matrix_transform_point(&m, &x, &y);
    EXPECT_EQ(x, 1.5 + 3.125 - 5.5);
    EXPECT_EQ(y, -2.25 + 4.0 + 6.75);
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 7, 3);
    EXPECT_EQ(cairo_image_surface_get_stride(surface), 28);
    cairo_surface_destroy(surface);
}

// Sixteen threads make their first call to libdeflate at the same moment: all get the right answer, and
// the library is loaded once.
TEST(PictureLibrariesOnDemand, ThreadsThatCallFirstTogetherLoadTheLibraryOnce) {
    ASSERT_EQ(loadedCount("libdeflate"), 0) << "libdeflate was loaded before its first call";
    constexpr int kThreads = 16;
    std::latch start(kThreads);
    std::atomic<int> right{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i)
        threads.emplace_back([&] {
            start.arrive_and_wait();
            if (libdeflate_crc32(0, "123456789", 9) == 0xCBF43926u) ++right;
        });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(right.load(), kThreads);
    EXPECT_EQ(loadedCount("libdeflate"), 1);
}

// Each library binds only its own functions: Little CMS stays unloaded until it is called.
TEST(PictureLibrariesOnDemand, EachLibraryLoadsOnlyWhenItsOwnFunctionsAreCalled) {
    ASSERT_EQ(loadedCount("liblcms2"), 0);
    cmsContext context = cmsCreateContext(nullptr, nullptr);
    ASSERT_NE(context, nullptr);
    cmsHPROFILE srgb = cmsCreate_sRGBProfileTHR(context);
    ASSERT_NE(srgb, nullptr);
    EXPECT_EQ(cmsGetColorSpace(srgb), cmsSigRgbData);
    cmsCloseProfile(srgb);
    cmsDeleteContext(context);
    EXPECT_EQ(loadedCount("liblcms2"), 1);
}

} // namespace
