#include "viewer/background_check.h"

#include "framework/exception_report.h"
#include "checksums/checksum_workers.h"
#include "report/row_report.h"

#include <new>

// The check's findings, handed over as they come.
class BackgroundCheck::Report : public RowReport {
public:
    Report(BackgroundCheck& owner, std::optional<int> fileType) : m_owner(owner), m_fileType(fileType) {}

    // The kind of new file looked for: as asked; else, for a release's own
    // manifest, by the names it lists (a checksum list is about the files
    // it names alone). A digest list's files not in its folder were not
    // downloaded: a page offers several, a receiver takes the one needed.
    CheckRules Rules(const ParsedManifest& manifest, ListedBy listedBy)
    {
        CheckRules rules;
        if (m_fileType)
            rules.newFiles = m_fileType;
        else if (listedBy == ListedBy::Release)
            rules.newFiles = FileTypeOfNames(manifest);
        rules.ignoreMissing = listedBy == ListedBy::DigestList;
        m_newFilesType = rules.newFiles;
        return rules;
    }

    void Refused(const ManifestProblem& problem) override
    {
        const std::lock_guard<std::mutex> hold(m_owner.m_lock);
        m_owner.m_news.problem = problem;
    }

    void Signature(const SignatureVerdict& verdict) override
    {
        const std::lock_guard<std::mutex> hold(m_owner.m_lock);
        m_owner.m_news.signature = verdict;
    }

    void OnStart(size_t files, uint64_t bytes) override
    {
        const std::lock_guard<std::mutex> hold(m_owner.m_lock);
        m_owner.m_progress.files = files;
        m_owner.m_progress.bytesTotal = bytes;
    }
    void OnChecking(const ManifestEntry& entry, uint64_t) override
    {
        const std::lock_guard<std::mutex> hold(m_owner.m_lock);
        m_owner.m_progress.current = entry.name;
    }
    void OnBytesOfAllChecked(uint64_t bytes) override { m_owner.m_bytesDone = bytes; }
    bool StopRequested() const override { return m_owner.m_stop; }

private:
    void Began(ReportHeader&& header) override
    {
        {
            const std::lock_guard<std::mutex> hold(m_owner.m_lock);
            m_owner.m_news.header = std::move(header);
            m_owner.m_news.newFilesType = m_newFilesType;
            m_owner.m_progress.begun = true;
        }
        m_owner.Notify();
    }
    void Row(ReportRow&& row) override
    {
        {
            const std::lock_guard<std::mutex> hold(m_owner.m_lock);
            m_owner.m_news.rows.push_back(std::move(row));
        }
        m_owner.Notify();
    }
    void Ended(const VerifyCounts& counts, bool newFilesLooked) override
    {
        const std::lock_guard<std::mutex> hold(m_owner.m_lock);
        m_owner.m_endCounts = counts;
        m_owner.m_endNewFilesLooked = newFilesLooked;
    }

    BackgroundCheck& m_owner;
    std::optional<int> m_fileType;
    std::optional<int> m_newFilesType; // decided once the manifest is read
};

BackgroundCheck::~BackgroundCheck()
{
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
}

void BackgroundCheck::Start(const CString& path, std::optional<int> fileType)
{
    if (m_thread.joinable())
        m_thread.join(); // the check before has ended
    m_stop = false;
    m_ended = false;
    m_bytesDone = 0;
    {
        const std::lock_guard<std::mutex> hold(m_lock);
        m_news = News();
        m_endCounts = VerifyCounts();
        m_endNewFilesLooked = false;
        m_notified = false;
        m_progress = Progress();
        m_progress.startedAt = ::GetTickCount64();
    }
    m_thread = std::thread([this, path, fileType] { Run(path, fileType); });
}

void BackgroundCheck::Run(const CString& path, std::optional<int> fileType)
{
    CheckOutcome outcome = CheckOutcome::Refused;
    try {
        Report report(*this, fileType);
        const CheckRulesFor rules = [&report](const ParsedManifest& manifest, ListedBy listedBy) {
            return report.Rules(manifest, listedBy);
        };
        outcome = CheckRelease(path, rules, ProcessorsAvailable(), report);
    } catch (CException* error) {
        // Memory ran out, or a text could not be made: said as a refusal.
        const CString text = ExceptionReportText(error);
        error->Delete();
        const std::lock_guard<std::mutex> hold(m_lock);
        m_news.problem = ManifestProblem{path, 0, text, text};
    } catch (const std::bad_alloc&) {
        const CString text = ExceptionReportText(CMemoryException::Instance());
        const std::lock_guard<std::mutex> hold(m_lock);
        m_news.problem = ManifestProblem{path, 0, text, text};
    }
    {
        const std::lock_guard<std::mutex> hold(m_lock);
        m_news.ended = true;
        m_news.outcome = m_news.problem ? CheckOutcome::Refused : outcome;
        m_news.counts = m_endCounts;
        m_news.newFilesLooked = m_endNewFilesLooked;
    }
    m_ended = true;
    Notify();
}

void BackgroundCheck::Notify()
{
    {
        const std::lock_guard<std::mutex> hold(m_lock);
        if (m_notified)
            return;
        m_notified = true;
    }
    ::PostMessageW(m_window, m_message, 0, 0);
}

BackgroundCheck::Progress BackgroundCheck::GetProgress() const
{
    const std::lock_guard<std::mutex> hold(m_lock);
    Progress progress = m_progress;
    progress.bytesDone = m_bytesDone;
    return progress;
}

BackgroundCheck::News BackgroundCheck::TakeNews()
{
    const std::lock_guard<std::mutex> hold(m_lock);
    News news = std::move(m_news);
    m_news = News();
    m_notified = false;
    return news;
}
