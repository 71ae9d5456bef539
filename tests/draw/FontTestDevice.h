/*
 * Builds a null-backend device with a back buffer of the given size, attaches a call recorder, and
 * installs the device as the drawing device for the fixture's lifetime. The destructor undoes
 * these steps in reverse order and then releases the device.
 */
#pragma once
// A device on the null backend, installed as the drawing device, with its calls recorded.
#include "draw/DrawingDevice.h"
#include "platform/gfx/Adapter.h"
#include "platform/gfx/CallRecorder.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/NullBackend.h"

#include <gtest/gtest.h>

#include <memory>

struct FontTestDevice {
    std::shared_ptr<plat::gfx::NullBackend> backend = std::make_shared<plat::gfx::NullBackend>();
    std::unique_ptr<plat::gfx::Adapter> adapter;
    plat::gfx::Device* device = nullptr;
    plat::gfx::CallRecorder recorder;

    explicit FontTestDevice(uint32_t width = 64, uint32_t height = 64)
    {
        using namespace plat::gfx;
        adapter = std::make_unique<Adapter>(backend);
        PresentParams pp;
        pp.backBufferWidth = width;
        pp.backBufferHeight = height;
        pp.backBufferFormat = Format::X8R8G8B8;
        pp.windowed = true;
        EXPECT_EQ(
            adapter->CreateDevice(DeviceType::Hal, kCreateHardwareVertexProcessing, pp, &device), Result::Ok);
        device->SetRecorder(&recorder);
        SetDrawingDevice(device);
    }
    // The recorder is detached before the members are destroyed, so the device holds no pointer to
    // a recorder that no longer exists.
    ~FontTestDevice()
    {
        SetDrawingDevice(nullptr);
        device->SetRecorder(nullptr);
        device->Release();
    }
};
