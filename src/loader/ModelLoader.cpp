#include "loader/ModelLoader.h"

#include <new>

#include "loader/Loader.h"
#include "loader/LoaderState.h"
#include "model/BlockStream.h"
#include "model/LoaderStatus.h"
#include "model/ModelFile.h"

namespace {

constexpr uint32_t kStreamBlockSize = 32768;
constexpr uint16_t kStreamBlocks = 4;

// A block stream seen through the ends the loader and the gzip decoder use.
class BlockStreamPort : public ILoaderStream {
public:
    BlockStreamPort()
    {
        if (!m_stream.Init(nullptr, kStreamBlockSize, kStreamBlocks))
            throw std::bad_alloc();
    }
    CBlockStream& Stream() { return m_stream; }

    uint32_t BeginRead(const uint8_t** data) override { return m_stream.BeginRead(data); }
    void AdvanceRead(uint32_t n) override { m_stream.AdvanceRead(n); }
    void WaitReadable() override { m_stream.WaitReadable(); }
    void ReleaseRead() override { m_stream.ReleaseRead(); }
    uint32_t BeginWrite(uint8_t** data) override { return m_stream.BeginWrite(data); }
    void AdvanceWrite(uint32_t n) override { m_stream.AdvanceWrite(n); }
    void CommitWrite() override { m_stream.CommitWrite(); }
    bool IsReaderWaiting() override { return m_stream.IsReaderWaiting(); }

private:
    CBlockStream m_stream;
};

class ModelBackend : public ILoaderBackend {
public:
    std::unique_ptr<ILoaderStream> MakeStream() override { return std::make_unique<BlockStreamPort>(); }
    CModelFile* NewModel(ILoaderStream& input) override
    {
        // Every stream the loader hands back here is one MakeStream made.
        return new CModelFile(&static_cast<BlockStreamPort&>(input).Stream());
    }
    void Parse(CModelFile* model) override { model->Parse(); }
    // A model whose parse was cut short is still whole as far as its own containers go, so it is
    // deleted like any other rather than left behind.
    void Unload(CModelFile* model, bool) override { delete model; }
};

} // namespace

uint32_t LoaderMasterThread(void*)
{
    InstallLoaderStatusForStreams();
    ModelBackend backend;
    return RunLoaderMaster(backend);
}

void UnloadUnwantedObjects(bool force)
{
    ModelBackend backend;
    UnloadUnwantedObjects(backend, force);
}

void FreeLoadedObjects()
{
    ModelBackend backend;
    FreeLoadedObjects(backend);
}
