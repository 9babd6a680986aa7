/*
 * Runs an install in three stages: Prepare on a worker thread, CheckNext in short slices inside
 * Poll, then Finish on a second worker. mWorking marks whose turn it is: while it is true Poll
 * returns without touching mInstall, and clearing it is the worker's last act. mStep and mOutcome
 * belong to the polling thread alone.
 */
#include "game/downloads/DownloadInstallJob.h"

#include <chrono>
#include <utility>

namespace {

// The frame's share of the checks: long enough for a few files, short enough not to be seen.
constexpr auto kCheckBudget = std::chrono::milliseconds(8);

TDownloadPackage WithImage(TDownloadPackage package, const std::string& image) {
  package.image = image.data();
  package.length = image.size();
  return package;
}

}  // namespace

// mImage must be declared before mInstall, because members are built in that order and WithImage
// points the package into the job's own string.
CDownloadInstallJob::CDownloadInstallJob(std::string root, std::string image, const TDownloadPackage& package,
                                         CScriptFunctionHandler* builtins)
    : mImage(std::move(image)), mInstall(std::move(root), WithImage(package, mImage), builtins) {
  RunOnWorker([this] { mInstall.Prepare(&mProgress); });
}

CDownloadInstallJob::~CDownloadInstallJob() {
  mProgress.Stop();
  if (mWorker.joinable()) mWorker.join();
}

void CDownloadInstallJob::RunOnWorker(std::function<void()> work) {
  mWorking.store(true, std::memory_order_release);
  mWorker = std::thread([this, work = std::move(work)] {
    work();
    mWorking.store(false, std::memory_order_release);
  });
}

bool CDownloadInstallJob::Poll() {
  if (mStep == EStep::Done) return true;
  if (mWorking.load(std::memory_order_acquire)) return false;
  // Assigning a new std::thread to mWorker while the old one is joinable would end the program, so
  // the finished worker is joined first.
  if (mWorker.joinable()) mWorker.join();
  if (mStep == EStep::Preparing) mStep = EStep::Checking;
  if (mStep == EStep::Checking && !mInstall.HasOutcome()) {
    const auto end = std::chrono::steady_clock::now() + kCheckBudget;
    bool more = true;
    do {
      more = !mProgress.Stopped() && mInstall.CheckNext();
    } while (more && std::chrono::steady_clock::now() < end);
    if (more) return false;
    if (!mInstall.HasOutcome() && !mProgress.Stopped()) {
      mStep = EStep::Finishing;
      RunOnWorker([this] { mInstall.Finish(); });
      return false;
    }
  }
  mStep = EStep::Done;
  if (mInstall.HasOutcome()) {
    mOutcome = mInstall.Outcome();
  } else {
    // Stopped between its steps: nothing was placed, and the install's folder goes with it.
    mOutcome.kind = TDownloadOutcome::UnpackFailed;
    mOutcome.refusal = "the install was stopped";
  }
  return true;
}

int32_t CDownloadInstallJob::Percent() const {
  switch (mStep) {
    case EStep::Preparing: return static_cast<int32_t>(mProgress.PerMille() * 90 / 1000);
    case EStep::Checking: {
      const size_t count = mInstall.FileCount();
      // With 3 of 10 files checked this gives 90 + 15 / 10 = 91.
      return 90 + static_cast<int32_t>(count == 0 ? 5 : mInstall.CheckedCount() * 5 / count);
    }
    case EStep::Finishing: return 95;
    case EStep::Done: break;
  }
  return 100;
}
