// The texture cache on a bare device with the built data set's pack: sharing by name, failures,
// releases, and the round trip of default-pool textures across a device reset.
#include "UiTestEnv.h"

#include "data/PackArchive.h"
#include "platform/gfx/Resources.h"
#include "platform/Log.h"
#include "support/TempDir.h"
#include "ui/window/TextureCache.h"

#include <cstdio>
#include <fstream>

#include <string>
#include "support/BuildPaths.h"

namespace {

using plat::gfx::Format;
using plat::gfx::Pool;

class TextureCache : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(pack.Open(std::string(BinaryDir()) + "/data/pack.bin"), CPackArchive::kOpenOk);
    }

    UiTestEnv env;
    CPackArchive pack;
    CTextureCache cache;
};

TEST_F(TextureCache, NamesAreSharedWithoutRegardToCaseAndCounted)
{
    CTexture* first = nullptr;
    CTexture* second = nullptr;
    ASSERT_EQ(cache.Load(&pack, "sfmap.tga", &first, Format::A4R4G4B4, Pool::Managed), 1);
    ASSERT_EQ(cache.Load(&pack, "SFMAP.TGA", &second, Format::A4R4G4B4, Pool::Managed), 1);
    EXPECT_EQ(first, second);
    EXPECT_EQ(first->refCount, 2);
    EXPECT_EQ(first->kind, TEXTURE_KIND_LOADED);
    ASSERT_NE(first->texture, nullptr);
    EXPECT_EQ(first->texture->Width(), 512u);
    cache.Release(first);
    ASSERT_EQ(cache.GetList().size(), 1u);
    EXPECT_EQ(first->refCount, 1);
    EXPECT_NE(first->texture, nullptr);
    cache.Release(second);
    EXPECT_TRUE(cache.GetList().empty());
}

TEST_F(TextureCache, FailuresHandOutTheNullTextureAndListNothing)
{
    CTexture* kept = nullptr;
    ASSERT_EQ(cache.Load(&pack, "Release.tga", &kept, Format::A4R4G4B4, Pool::Managed), 1);
    struct Case {
        const char* what;
        CPackArchive* archive;
        const char* name;
    };
    for (const Case& c : { Case { "missing name", &pack, "nothere.tga" }, Case { "no archive", nullptr, "sfmap.tga" },
                           Case { "not a picture", &pack, "Enemy.lst" }, Case { "null name", &pack, nullptr } }) {
        SCOPED_TRACE(c.what);
        CTexture* out = kept;
        EXPECT_EQ(cache.Load(c.archive, c.name, &out, Format::A4R4G4B4, Pool::Managed), 0);
        EXPECT_EQ(out, cache.GetNullTexture());
        EXPECT_EQ(cache.GetTexture(out), nullptr);
        EXPECT_EQ(cache.GetList().size(), 1u);
    }
    // Null, the null texture and a record the cache does not hold are ignored.
    CTexture stranger;
    stranger.refCount = 1;
    cache.Release(nullptr);
    cache.Release(cache.GetNullTexture());
    cache.Release(&stranger);
    EXPECT_EQ(stranger.refCount, 1);
    EXPECT_EQ(cache.GetNullTexture()->refCount, 0);
    EXPECT_EQ(kept->refCount, 1);
    cache.Release(kept);
}

TEST_F(TextureCache, DefaultPoolTexturesComeBackAfterAReset)
{
    // The test's batcher and index buffer hold default-pool buffers of their own.
    const uint32_t heldByTheTest = env.device->HeldDefaultPoolResources();
    CTexture* atlas = nullptr;
    CTexture* page = nullptr;
    CTexture* managed = nullptr;
    CTexture* created = nullptr;
    ASSERT_EQ(cache.Load(&pack, "sfmap.tga", &atlas, Format::A4R4G4B4, Pool::Default), 1);
    ASSERT_EQ(cache.Load(&pack, "FontTex00.tga", &page, Format::A4R4G4B4, Pool::Default), 1);
    ASSERT_EQ(cache.Load(&pack, "Release.tga", &managed, Format::A4R4G4B4, Pool::Managed), 1);
    ASSERT_EQ(cache.Create(&created, 64, 32, Format::R5G6B5, Pool::Managed), 1);
    EXPECT_EQ(created->kind, TEXTURE_KIND_CREATED);
    EXPECT_EQ(created->name[0], '\0');
    plat::gfx::Texture* managedTexture = managed->texture;
    plat::gfx::Texture* createdTexture = created->texture;

    cache.ReleaseDefaultPool();
    EXPECT_EQ(atlas->texture, nullptr);
    EXPECT_EQ(page->texture, nullptr);
    // Nothing of the default pool is held any more, so the device can be reset.
    EXPECT_EQ(env.device->HeldDefaultPoolResources(), heldByTheTest);
    EXPECT_EQ(cache.RestoreDefaultPool(), 1);
    for (CTexture* t : { atlas, page }) {
        ASSERT_NE(t->texture, nullptr) << t->name;
        plat::gfx::SurfaceDesc desc {};
        ASSERT_EQ(t->texture->GetLevelDesc(0, &desc), plat::gfx::Result::Ok);
        EXPECT_EQ(desc.format, Format::A4R4G4B4);
        EXPECT_EQ(desc.pool, Pool::Default);
        EXPECT_EQ(t->pool, Pool::Default);
    }
    EXPECT_EQ(managed->texture, managedTexture);
    EXPECT_EQ(created->texture, createdTexture);
    for (CTexture* t : { atlas, page, managed, created })
        cache.Release(t);
    EXPECT_TRUE(cache.GetList().empty());
}

TEST_F(TextureCache, ReloadsFallBackToFilesAndFailuresAreLogged)
{
    // Two default-pool records taken over as file textures: one whose file exists, one whose
    // file is gone.
    TempDir dir;
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(pack.ReadEntry("Release.tga", bytes));
    std::ofstream(dir.File("release.tga"), std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                                    static_cast<std::streamsize>(bytes.size()));
    CTexture* fromFile = nullptr;
    CTexture* lost = nullptr;
    ASSERT_EQ(cache.Load(&pack, "Release.tga", &fromFile, Format::A4R4G4B4, Pool::Default), 1);
    ASSERT_EQ(cache.Load(&pack, "xgtdig01.bmp", &lost, Format::A4R4G4B4, Pool::Default), 1);
    fromFile->archive = nullptr;
    std::snprintf(fromFile->name, sizeof fromFile->name, "%s", dir.File("release.tga").c_str());
    lost->archive = nullptr;
    std::snprintf(lost->name, sizeof lost->name, "%s", dir.File("gone.bmp").c_str());

    std::vector<std::string> lines;
    plat::SetLogSink([&](std::string_view line) { lines.emplace_back(line); });
    cache.ReleaseDefaultPool();
    EXPECT_EQ(cache.RestoreDefaultPool(), 1);
    plat::SetLogSink({});
    EXPECT_NE(fromFile->texture, nullptr);
    EXPECT_EQ(lost->texture, nullptr);
    // The loss leads, the texture's name (here a long path, broken at its slashes) follows where
    // both do not fit on a line of the log.
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines.front(), "A texture was lost in the display reset:");
    std::string name;
    for (size_t i = 1; i < lines.size(); ++i)
        name += lines[i];
    EXPECT_EQ(name, dir.File("gone.bmp"));
    cache.Release(fromFile);
    cache.Release(lost);
}

} // namespace
