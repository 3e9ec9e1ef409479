/*
 * Checks the shared settings record: snapshots taken while another thread publishes are whole, and
 * a merge changes only the field groups its two flags ask for. Test records are filled from a
 * single number, so one field tells what all the others must hold. The record outlives each test,
 * so both tests save it first and merge it back at the end.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>

#include "settings/settings_store.h"

namespace {

// Every field carries the same stamp, so a torn copy shows up as a mismatch.
Settings stamped(uint32_t stamp) {
    // Narrow fields keep the low bits only: stamp 0x10003 gives bwattr 3 and both filters true.
    Settings s{};
    s.bwattr = static_cast<uint8_t>(stamp);
    s.flashrate = stamp;
    s.filterSmooth = stamp & 1;
    s.filterZoom = stamp & 1;
    s.zoom = static_cast<int32_t>(stamp);
    s.border = static_cast<int32_t>(stamp);
    s.fitToWindow = static_cast<int32_t>(stamp);
    for (auto& c : s.paletteColours) c = stamp;
    for (auto& u : s.paletteName) u = static_cast<char16_t>(stamp);
    return s;
}

bool consistent(const Settings& s) {
    // flashrate keeps all 32 bits, so the whole expected record can be rebuilt from it.
    const uint32_t stamp = s.flashrate;
    const Settings want = stamped(stamp);
    return std::memcmp(&s, &want, sizeof s) == 0;
}

TEST(SettingsLock, SnapshotsNeverSeeATornRecord) {
    constexpr int Snapshots = 200000;
    const Settings saved = snapshotSettings();
    // Published before the reader starts; the saved settings carry no stamp and would count as
    // torn.
    mergeIntoShared(stamped(0), true, true);
    std::atomic<bool> readerRunning{false};
    std::atomic<int> taken{0};
    // Needs no atomic: only the reader writes it, and it is read after the join.
    int torn = 0;
    std::thread reader([&] {
        readerRunning.store(true);
        for (int i = 0; i < Snapshots; ++i) {
            if (!consistent(snapshotSettings())) ++torn;
            taken.store(i + 1);
        }
    });
    // The writer runs exactly while the reader takes its snapshots.
    while (!readerRunning.load()) std::this_thread::yield();
    uint32_t stamp = 0;
    while (taken.load() < Snapshots) mergeIntoShared(stamped(++stamp), true, true);
    reader.join();
    EXPECT_EQ(torn, 0) << "of " << Snapshots << " snapshots, while " << stamp << " records were published";
    EXPECT_TRUE(consistent(snapshotSettings()));
    EXPECT_EQ(snapshotSettings().flashrate, stamp);
    mergeIntoShared(saved, true, true);
}

TEST(SettingsStore, FieldGroupsAreMergedSeparately) {
    const Settings saved = snapshotSettings();
    mergeIntoShared(stamped(1), true, true);
    Settings merged = mergeIntoShared(stamped(2), true, false);
    EXPECT_EQ(merged.flashrate, 2u);
    EXPECT_EQ(merged.paletteName[49], 2);
    EXPECT_EQ(merged.zoom, 1) << "view fields stay";
    merged = mergeIntoShared(stamped(3), false, true);
    EXPECT_EQ(merged.zoom, 3);
    EXPECT_TRUE(merged.filterSmooth);
    EXPECT_EQ(merged.border, 2) << "option fields stay";

    Settings destination = stamped(4);
    // Copies the option fields only: zoom stays 4, and filterSmooth stays false although stamp 5
    // would set it.
    copySettings(destination, stamped(5));
    EXPECT_EQ(destination.bwattr, 5);
    EXPECT_EQ(destination.fitToWindow, 5);
    EXPECT_EQ(destination.paletteColours[15], 5u);
    EXPECT_EQ(destination.zoom, 4);
    EXPECT_FALSE(destination.filterSmooth);
    mergeIntoShared(saved, true, true);
}

}  // namespace
