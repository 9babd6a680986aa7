#pragma once
// A downloaded package installed beside the frame, so that the screen is drawn and answers
// while a large package unpacks: the writing (inflating the package, moving it in place) runs
// on a worker thread, and the checks of its files, which compile scripts, run on the frame's
// thread a few milliseconds a frame. The frame only polls it and applies the outcome.
#include "data/PackageProgress.h"
#include "game/downloads/DownloadInstall.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>

class CDownloadInstallJob {
 public:
  // Starts at once. `image` is the package's bytes, kept by the job; `package.image` is
  // ignored.
  CDownloadInstallJob(std::string root, std::string image, const TDownloadPackage& package,
                      CScriptFunctionHandler* builtins);
  // Stops the unpack and waits for the worker; an install not finished leaves nothing.
  ~CDownloadInstallJob();
  CDownloadInstallJob(const CDownloadInstallJob&) = delete;
  CDownloadInstallJob& operator=(const CDownloadInstallJob&) = delete;

  // Once a frame, on the thread that runs scripts: true once the outcome is known.
  bool Poll();
  // How far it has come, 0 to 100.
  int32_t Percent() const;
  // Gives up as soon as it can: the unpack stops at its next window and nothing is placed.
  // A swap already under way is finished, so that no copy is lost.
  void Stop() { mProgress.Stop(); }
  const TDownloadOutcome& Outcome() const { return mOutcome; }

 private:
  enum class EStep { Preparing, Checking, Finishing, Done };
  void RunOnWorker(std::function<void()> work);

  std::string mImage;
  CPackageProgress mProgress;
  CDownloadInstall mInstall;
  std::thread mWorker;
  std::atomic<bool> mWorking{false};
  EStep mStep = EStep::Preparing;
  TDownloadOutcome mOutcome;
};
