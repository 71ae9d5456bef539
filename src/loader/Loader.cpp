#include "loader/Loader.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <thread>

#include "loader/LoaderState.h"
#include "loader/Ungzip.h"
#include "model/LoaderStatus.h"
#include "platform/File.h"
#include "platform/Thread.h"

namespace {

constexpr uint32_t kMaxRestartsPerLoad = 3;
constexpr uint32_t kMaxRestartsPerProcess = 9;
// How long the worker waits for a job thread to obey a stop before leaving it behind.
constexpr uint32_t kJobStopWaitMs = 2000;

// One job thread's work order. The worker writes it before signalling `start`; the job thread
// clears `size` and resets `start` before it signals `end`.
struct LoaderJob {
    std::atomic<uint32_t> done{0};
    std::atomic<uint32_t> alive{1};
    uint32_t size = 0;
    IGzipOutput* target = nullptr;  // file-read job: the stream to fill
    qmUngzip* decoder = nullptr;    // gzip job: the decoder to run, or none for a raw image
    FILE* file = nullptr;
    plat::ManualResetEvent start;
    plat::ManualResetEvent end;
};

// Everything the job threads touch, shared with them so that a thread left behind after a failure
// (one stuck in a read of the file system) never outlives what it uses.
struct JobContext {
    uint32_t run = 0;
    std::unique_ptr<ILoaderStream> parserStream;  // stream 1: the parser's input
    std::unique_ptr<ILoaderStream> packedStream;  // stream 2: compressed bytes for the decoder
    qmUngzip decoder;
    LoaderJob read;
    LoaderJob gzip;
};

void FileReadThread(std::shared_ptr<JobContext> ctx)
{
    LoaderJob& job = ctx->read;
    for (;;) {
        job.start.Wait();
        if (!job.alive.load() || !IsLoaderRunning())
            break;
        try {
            uint32_t remaining = job.size;
            bool failed = false;
            while (remaining > 0) {
                uint8_t* space = nullptr;
                const uint32_t offered = job.target->BeginWrite(&space);
                const uint32_t want = offered < remaining ? offered : remaining;
                const size_t got = std::fread(space, 1, want, job.file);
                if (got > 0) {
                    job.target->AdvanceWrite(uint32_t(got));
                    remaining -= uint32_t(got);
                }
                if (got < want) {
                    // A file shorter than its record ends the load instead of being read for ever.
                    StopLoaderWithError(ctx->run, std::ferror(job.file) ? kLoaderReadFailed : kLoaderFileTruncated);
                    failed = true;
                    break;
                }
                plat::YieldThread();
            }
            if (failed)
                break;
            job.target->CommitWrite();
        } catch (int code) {
            StopLoaderWithError(ctx->run, code == kLoaderStalled ? kLoaderReadStalled : code);
            break;
        }
        job.size = 0;
        job.start.Reset();
        job.end.Set();
    }
    job.done.store(1);
}

void UngzipThread(std::shared_ptr<JobContext> ctx)
{
    LoaderJob& job = ctx->gzip;
    for (;;) {
        job.start.Wait();
        if (!job.alive.load() || !IsLoaderRunning())
            break;
        try {
            if (job.decoder)
                job.decoder->Run();
        } catch (int code) {
            StopLoaderWithError(ctx->run, code == kLoaderStalled ? kLoaderUngzipStalled : code);
            break;
        }
        job.size = 0;
        job.start.Reset();
        job.end.Set();
    }
    job.done.store(1);
}

// Waits for both jobs to end; a job thread that failed ends without signalling, so the loader's
// status is watched as a stream wait would.
void WaitForJobs(JobContext& ctx)
{
    for (;;) {
        if (ctx.read.end.IsSet() && ctx.gzip.end.IsSet())
            return;
        if (const int32_t error = GetLoaderError())
            throw int(error);
        if (!IsLoaderRunning())
            throw int(kLoaderStopped);
        ctx.read.end.Wait(1);
    }
}

// Ends both job threads. After a failure the loader is stopped, so a thread waiting in a stream
// throws at its next poll; one that still has not ended (stuck in the file system) is left to end
// on its own with its share of the context.
void EndJobThreads(JobContext& ctx, std::thread& reader, std::thread& ungzipper, bool failed)
{
    ctx.read.alive.store(0);
    ctx.gzip.alive.store(0);
    ctx.read.start.Set();
    ctx.gzip.start.Set();
    std::thread* threads[2] = {&reader, &ungzipper};
    LoaderJob* jobs[2] = {&ctx.read, &ctx.gzip};
    for (int i = 0; i < 2; ++i) {
        if (failed) {
            uint32_t waited = 0;
            while (!jobs[i]->done.load() && waited < kJobStopWaitMs) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                ++waited;
            }
            if (!jobs[i]->done.load()) {
                threads[i]->detach();
                continue;
            }
        }
        threads[i]->join();
    }
}

bool EndsWithGz(const char* name)
{
    const size_t n = std::strlen(name);
    return n >= 3 && name[n - 3] == '.' && (name[n - 2] == 'g' || name[n - 2] == 'G') &&
           (name[n - 1] == 'z' || name[n - 1] == 'Z');
}

long FileLength(FILE* f)
{
    if (std::fseek(f, 0, SEEK_END) != 0)
        return -1;
    const long n = std::ftell(f);
    std::rewind(f);
    return n;
}

// One worker run over the load list: the file it has open, the models it read, and the table of
// the last load's models, put back when the run fails.
class WorkerRun {
public:
    WorkerRun(ILoaderBackend& backend, uint32_t run) : m_backend(backend), m_t(GetLoaderTables()), m_run(run) {}

    // The models of the last load, by their loaded-list position; kept ones are handed over by type
    // and name.
    void SetAsidePreviousModels()
    {
        std::memcpy(m_previous, m_t.objects, sizeof m_previous);
        std::memset(m_t.objects, 0, sizeof m_t.objects);
    }

    void StartJobThreads()
    {
        m_ctx = std::make_shared<JobContext>();
        m_ctx->run = m_run;
        m_ctx->parserStream = m_backend.MakeStream();
        m_ctx->packedStream = m_backend.MakeStream();
        m_ctx->decoder.SetStreams(m_ctx->packedStream.get(), m_ctx->parserStream.get());
        m_reader = std::thread(FileReadThread, m_ctx);
        m_ungzipper = std::thread(UngzipThread, m_ctx);
    }

    // Loads entry `i` of the load list, or hands over the model the last load read for it.
    void LoadEntry(uint32_t i)
    {
        const LoadListEntry& entry = m_t.load[i];
        const int32_t kept = FindLoadedEntry(entry);
        if (kept >= 0 && m_previous[kept]) {
            m_t.objects[i] = m_previous[kept];
        } else {
            ModelDirectoryRecord* record = const_cast<ModelDirectoryRecord*>(FindModelTableEntry(&entry));
            if (!record)
                throw int(kLoaderNotInDirectory);
            const bool compressed = OpenSource(entry, *record);
            if (std::fseek(m_file, long(record->offset), SEEK_SET) != 0)
                throw int(kLoaderReadFailed);
            StartJobs(*record, compressed);
            ParseModel(i);
        }
        CloseAfterLastOfPack(i);
    }

    // The run failed with `thrown`: the models it read are unloaded, the objects table goes back to
    // the last load's, and the run is retired. Returns the code the run failed with.
    int32_t Fail(int32_t thrown)
    {
        // A wait may see the stop before the code that caused it; the first recorded code is the cause.
        StopLoaderWithError(m_run, thrown);
        const int32_t recorded = GetLoaderError();
        const int32_t code = recorded != 0 ? recorded : thrown;
        CloseFile();
        for (uint32_t i = 0; i < kLoadListSlots; ++i)
            if (m_readByRun[i] && m_t.objects[i])
                m_backend.Unload(m_t.objects[i], m_t.objects[i] != m_parsing);
        // The loaded list stays as it was, so the objects table goes back to its positions.
        std::memcpy(m_t.objects, m_previous, sizeof m_previous);
        EndJobThreads(*m_ctx, m_reader, m_ungzipper, true);
        BeginLoaderRun();  // retires this run: a job thread left behind can no longer set the error
        return code;
    }

    // The run went through: the load list becomes the loaded list.
    void Finish()
    {
        EndJobThreads(*m_ctx, m_reader, m_ungzipper, false);
        std::memcpy(m_t.loaded, m_t.load, sizeof m_t.loaded);
        m_t.loadedCount = m_t.loadCount;
    }

private:
    void CloseFile()
    {
        if (m_file)
            std::fclose(m_file);
        m_file = nullptr;
        m_fileType = -1;
    }

    // Opens the loose file or the pack that holds the entry (a pack stays open for its next
    // entries); true when the stored image is gzip-compressed.
    bool OpenSource(const LoadListEntry& entry, ModelDirectoryRecord& record)
    {
        if (entry.type == kLooseFileType) {
            CloseFile();
            m_file = plat::OpenFile(std::string(ModelPackPath(kLooseFileType)) + entry.name, "rb");
            if (!m_file)
                throw int(kLoaderLooseOpenFailed);
            m_fileType = kLooseFileType;
            if (record.storedSize == UINT32_MAX) {
                const long length = FileLength(m_file);
                if (length < 0)
                    throw int(kLoaderReadFailed);
                record.storedSize = uint32_t(length);
            }
            // The request's name tells; the record loses the suffix (a retry still finds it).
            const bool compressed = EndsWithGz(entry.name);
            if (EndsWithGz(record.name))
                record.name[std::strlen(record.name) - 3] = '\0';
            return compressed;
        }
        if (m_fileType != entry.type) {
            CloseFile();
            m_file = plat::OpenFile(ModelPackPath(entry.type), "rb");
            if (!m_file)
                throw int(kLoaderPackOpenFailed);
            m_fileType = entry.type;
        }
        return record.unpackedSize != 0;
    }

    // Hands the record's bytes to the file-read job and, for a compressed image, the gzip job.
    void StartJobs(const ModelDirectoryRecord& record, bool compressed)
    {
        JobContext& ctx = *m_ctx;
        ctx.read.target = compressed ? static_cast<IGzipOutput*>(ctx.packedStream.get())
                                     : static_cast<IGzipOutput*>(ctx.parserStream.get());
        ctx.read.file = m_file;
        ctx.read.size = record.storedSize;
        ctx.gzip.decoder = compressed ? &ctx.decoder : nullptr;
        ctx.gzip.size = record.storedSize;
        ctx.read.end.Reset();
        ctx.gzip.end.Reset();
        ctx.read.start.Set();
        ctx.gzip.start.Set();
        plat::YieldThread();
        plat::YieldThread();
    }

    // Parses the model of entry `i` from the parser's stream while the jobs fill it.
    void ParseModel(uint32_t i)
    {
        CModelFile* model = m_backend.NewModel(*m_ctx->parserStream);
        m_t.objects[i] = model;
        m_readByRun[i] = true;
        m_parsing = model;
        m_backend.Parse(model);
        m_parsing = nullptr;
        // Give back what the parser left so the next image starts on an empty stream.
        m_ctx->parserStream->WaitReadable();
        m_ctx->parserStream->ReleaseRead();
        WaitForJobs(*m_ctx);
    }

    void CloseAfterLastOfPack(uint32_t i)
    {
        const LoadListEntry& entry = m_t.load[i];
        const bool lastOfPack = i + 1 == m_t.loadCount || entry.type == kLooseFileType ||
                                m_t.load[i + 1].type != entry.type;
        if (m_file && lastOfPack)
            CloseFile();
    }

    ILoaderBackend& m_backend;
    LoaderTables& m_t;
    const uint32_t m_run;
    CModelFile* m_previous[kLoadListSlots] = {};
    bool m_readByRun[kLoadListSlots] = {};
    std::shared_ptr<JobContext> m_ctx;
    std::thread m_reader;
    std::thread m_ungzipper;
    FILE* m_file = nullptr;
    int32_t m_fileType = -1;
    CModelFile* m_parsing = nullptr;
};

} // namespace

int32_t RunLoaderWorker(ILoaderBackend& backend)
{
    LoaderTables& t = GetLoaderTables();
    const uint32_t run = BeginLoaderRun();
    if (!SortLoadList()) {
        StopLoaderWithError(run, kLoaderNotInDirectory);
        return kLoaderNotInDirectory;
    }
    WorkerRun worker(backend, run);
    worker.SetAsidePreviousModels();
    worker.StartJobThreads();
    try {
        for (uint32_t i = 0; i < t.loadCount; ++i)
            worker.LoadEntry(i);
    } catch (int thrown) {
        return worker.Fail(thrown);
    }
    worker.Finish();
    return 0;
}

uint32_t RunLoaderMaster(ILoaderBackend& backend)
{
    LoaderTables& t = GetLoaderTables();
    if (t.loadCount == 0)
        return 1;
    UnloadUnwantedObjects(backend, false);
    int32_t code = RunLoaderWorker(backend);
    uint32_t restarts = 0;
    while (IsLoaderTimeout(code) && restarts < kMaxRestartsPerLoad && t.restarts < kMaxRestartsPerProcess) {
        ++restarts;
        ++t.restarts;
        SetLoaderRunning(1);
        SetLoaderError(0);
        code = RunLoaderWorker(backend);
    }
    return code == 0 ? 1 : 0;
}

void UnloadUnwantedObjects(ILoaderBackend& backend, bool force)
{
    LoaderTables& t = GetLoaderTables();
    if (t.prepared && !force)
        return;
    uint32_t kept = 0;
    for (uint32_t j = 0; j < t.loadedCount; ++j) {
        LoadListEntry& old = t.loaded[j];
        t.keep[j] = 0;
        if (old.type < 0)
            continue;
        bool named = false;
        for (uint32_t i = 0; i < t.loadCount && !named; ++i)
            named = t.load[i].type == old.type && std::strcmp(t.load[i].name, old.name) == 0;
        if (!named && old.type == 0 && t.objects[j]) {
            // A common model stays loaded; putting it back on the list keeps it handed over.
            const uint32_t before = t.loadCount;
            AddLoadEntryByName(0, old.name);
            named = t.loadCount > before;
        }
        if (named) {
            t.keep[j] = 1;
            ++kept;
            continue;
        }
        if (t.objects[j]) {
            backend.Unload(t.objects[j], true);
            t.objects[j] = nullptr;
        }
        old.type = -1;
        std::memset(old.name, 0, sizeof old.name);
        std::memcpy(old.name, "NULL", 4);
    }
    t.prepared = true;
    t.keptCount = kept;
}

void FreeLoadedObjects(ILoaderBackend& backend)
{
    LoaderTables& t = GetLoaderTables();
    for (uint32_t i = 0; i < kLoadListSlots; ++i) {
        if (t.objects[i]) {
            backend.Unload(t.objects[i], true);
            t.objects[i] = nullptr;
        }
        t.loaded[i].type = -1;
        std::memset(t.loaded[i].name, 0, sizeof t.loaded[i].name);
        std::memcpy(t.loaded[i].name, "NULL", 4);
    }
    t.loadedCount = 0;
    t.loadCount = 0;
}

void ResetLoaderRestartBudget() { GetLoaderTables().restarts = 0; }
