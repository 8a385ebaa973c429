// The tests' private print service is the running user's alone: no other user of the
// machine may print there or change its queues while the tests run, as the superuser too.
#include <gtest/gtest.h>

#include <cups/cups.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <chrono>
#include <string>
#include <vector>

#include "qt/private_cups.h"
#include "support/ordinary_user.h"

namespace durazid::platform::qt {
namespace {

using test_cups::kQueue;
using test_cups::PrivateCups;

bool queueExists(const char* name) {
  cups_dest_t* dests = nullptr;
  const int n = cupsGetDests(&dests);
  const bool found = cupsGetDest(name, nullptr, n, dests) != nullptr;
  cupsFreeDests(n, dests);
  return found;
}

TEST_F(PrivateCups, NoOtherUserMayPrintThereOrChangeItsQueues) {
  if (::geteuid() != 0) GTEST_SKIP() << "not the superuser: no other user can be acted as here";
  const QString socketFolder = QFileInfo(socket_).path();
  const QString lp = tool("lp");
  ASSERT_FALSE(lp.isEmpty()) << "cupsd without lp";
  const QString document = QDir(root_.path()).filePath("document.txt");
  ASSERT_TRUE(test_cups::writeText(document, "a page\n", QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther));
  const struct Case {
    const char* what;
    QStringList command;
  } cases[] = {
      {"removing the queue", {lpadmin_, "-x", kQueue}},
      {"adding a queue", {lpadmin_, "-p", "other", "-v", "file:/dev/null", "-E"}},
      {"printing", {lp, "-d", kQueue, document}},
  };
  // The folder of the socket keeps the others out; were it open, the service would
  // still refuse them.
  for (const bool folderOpen : {false, true}) {
    ASSERT_TRUE(QFile::setPermissions(socketFolder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                        (folderOpen ? QFile::ExeOther | QFile::ExeGroup
                                                                    : QFile::Permissions())));
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (folderOpen ? ", the socket's folder open" : ""));
      const int jobs = jobCount();
      // Through the shell, so that what the tool says comes back too.
      std::vector<std::string> args = {"/bin/sh", "-c", "exec \"$0\" \"$@\" 2>&1"};
      for (const QString& a : c.command) args.push_back(QFile::encodeName(a).toStdString());
      const test::ChildEnd end = test::runProgramAsOrdinaryUser(
          args, {"CUPS_SERVER=" + QFile::encodeName(socket_).toStdString()}, std::chrono::seconds(20));
      ASSERT_EQ(end.notStarted, "");
      if (!end.dropped) GTEST_SKIP() << "the superuser could not become an ordinary user here";
      ASSERT_TRUE(end.ended) << "the other user's " << c.what << " did not end within 20 s";
      // Refused by the service (1), not a tool that did not start (127).
      EXPECT_TRUE(end.exitedWith(1)) << "wait status " << end.status << ": " << end.output;
      EXPECT_TRUE(queueExists(kQueue));
      EXPECT_FALSE(queueExists("other"));
      EXPECT_EQ(jobCount(), jobs);
    }
  }
  ASSERT_TRUE(QFile::setPermissions(socketFolder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
  // The running user still may.
  EXPECT_TRUE(admin(lp, {"-d", kQueue, document}));
  EXPECT_TRUE(waitForOutput());
}

}  // namespace
}  // namespace durazid::platform::qt
