/*
 * Checks how renderer names are sorted into software and GPU, with name strings alone, so that it
 * needs neither a display nor a GL driver.
 */
#include "gtk_shell/acceleration.h"

#include <gmock/gmock.h>

namespace tessaron::gtk {
namespace {

TEST(Acceleration, OnlyTheProcessorsRenderersCountAsSoftware) {
    for (const char* software : {"llvmpipe (LLVM 15.0.6, 256 bits)", "softpipe", "Software Rasterizer",
                                 "D3D12 (Microsoft Basic Render Driver)"}) {
        // Names carry versions and vendors around the part that counts, so an exact comparison
        // would miss the first and the last of these.
        EXPECT_TRUE(is_software_renderer(software)) << software;
    }
    // A GPU's driver may name the compiler it is built with.
    for (const char* gpu : {"AMD Radeon RX 6800 (navi21, LLVM 15.0.6, DRM 3.49, 6.1.0-18-amd64)",
                            "Mesa Intel(R) UHD Graphics 620 (KBL GT2)", "NVIDIA GeForce GTX 1080/PCIe/SSE2",
                            "D3D12 (NVIDIA GeForce RTX 3060)", "virgl (ANGLE (Intel, Mesa Intel(R) Xe Graphics))"}) {
        EXPECT_FALSE(is_software_renderer(gpu)) << gpu;
    }
}

}  // namespace
}  // namespace tessaron::gtk
