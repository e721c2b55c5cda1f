/*
 * Gathers one full inventory from a proxy and counts its records, so that its users work on the
 * same set of calls. The caller initializes the proxy beforehand; nothing here does so or checks
 * for it. ReadFrom adds to the vectors without clearing them, so a second pass needs a new object
 * unless the counts are meant to add up.
 */
#pragma once
// The thirteen classes the client uploads, read through one proxy in upload
// order; shared by the provider tests and the inventory benchmark.

#include "hostprobe/computer_proxy.h"

#include <cstddef>
#include <vector>

namespace velqo::test {

struct UploadedInventory {
    std::vector<os::ComputerSystemProduct> products;
    std::vector<os::ComputerSystem> systems;
    std::vector<os::OperatingSystem> oses;
    std::vector<os::Processor> processors;
    std::vector<os::Baseboard> boards;
    std::vector<os::PhysicalMemory> modules;
    std::vector<os::DiskDrive> disks;
    std::vector<os::VideoController> cards;
    std::vector<os::DesktopMonitor> monitors;
    std::vector<os::CDROMDrive> drives;
    std::vector<os::NetworkAdapter> adapters;
    std::vector<os::SoundDevice> sounds;
    std::vector<os::Battery> batteries;

    // Appends what each operation gives to its vector.
    void ReadFrom(os::ComputerProxy& proxy)
    {
        // Keep this order in step with the upload. A class added here also needs its own vector
        // and a term in RecordCount, or its records go uncounted.
        proxy.GetComputerSystemProduct(products);
        proxy.GetComputerSystem(systems);
        proxy.GetOperatingSystem(oses);
        proxy.GetProcessor(processors);
        proxy.GetBaseboard(boards);
        proxy.GetPhysicalMemory(modules);
        proxy.GetDiskDrive(disks);
        proxy.GetVideoController(cards);
        proxy.GetDesktopMonitor(monitors);
        proxy.GetCDROMDrive(drives);
        proxy.GetNetworkAdapter(adapters);
        proxy.GetSoundDevice(sounds);
        proxy.GetBattery(batteries);
    }

    std::size_t RecordCount() const
    {
        return products.size() + systems.size() + oses.size() + processors.size() + boards.size() +
               modules.size() + disks.size() + cards.size() + monitors.size() + drives.size() +
               adapters.size() + sounds.size() + batteries.size();
    }
};

}  // namespace velqo::test
