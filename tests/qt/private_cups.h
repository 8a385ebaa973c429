#pragma once
// A private print service for the tests: its own cupsd on its own socket and
// configuration, never the machine's print service, with one queue whose device is a
// file. Only the user running the tests may reach it and use it. The fixture starts it
// and stops and removes it afterwards.

#include <gtest/gtest.h>
#include <cups/cups.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <cstring>
#include <memory>
#include <utility>

#include "platform/qt/qt_printer.h"

namespace durazid::platform::qt::test_cups {

inline const char* const kQueue = "durazidq";

inline bool listening(const QString& path) {
  const QByteArray p = QFile::encodeName(path);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  if (static_cast<std::size_t>(p.size()) >= sizeof(addr.sun_path)) return false;
  std::memcpy(addr.sun_path, p.constData(), static_cast<std::size_t>(p.size()));
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  if (fd < 0) return false;
  const bool ok = ::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0;
  ::close(fd);
  return ok;
}

inline bool writeText(const QString& path, const QByteArray& text, QFile::Permissions mode) {
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly) || f.write(text) != text.size()) return false;
  f.close();
  return f.setPermissions(mode);
}

// A4 with unprintable edges of 6.35 mm on the long sides and 12.7 mm on the short
// ones; the filter passes the PDF through, so the device file holds what was sent.
const char* const kPpd = R"ppd(*PPD-Adobe: "4.3"
*FormatVersion: "4.3"
*FileVersion: "1.0"
*LanguageVersion: English
*LanguageEncoding: ISOLatin1
*PCFileName: "DURAZIDQ.PPD"
*Manufacturer: "Test"
*Product: "(Test)"
*ModelName: "Test PDF"
*ShortNickName: "Test PDF"
*NickName: "Test PDF"
*PSVersion: "(3010) 0"
*LanguageLevel: "3"
*ColorDevice: False
*DefaultColorSpace: Gray
*FileSystem: False
*Throughput: "1"
*LandscapeOrientation: Plus90
*TTRasterizer: Type42
*cupsFilter: "application/pdf 0 @FILTER@"
*OpenUI *PageSize/Media Size: PickOne
*OrderDependency: 10 AnySetup *PageSize
*DefaultPageSize: A4
*PageSize A4/A4: "<</PageSize[595 842]>>setpagedevice"
*PageSize A4.Borderless/A4 (borderless): "<</PageSize[595 842]>>setpagedevice"
*CloseUI: *PageSize
*OpenUI *PageRegion: PickOne
*OrderDependency: 10 AnySetup *PageRegion
*DefaultPageRegion: A4
*PageRegion A4/A4: "<</PageSize[595 842]>>setpagedevice"
*PageRegion A4.Borderless/A4 (borderless): "<</PageSize[595 842]>>setpagedevice"
*CloseUI: *PageRegion
*DefaultImageableArea: A4
*ImageableArea A4/A4: "18 36 577 806"
*ImageableArea A4.Borderless/A4 (borderless): "0 0 595 842"
*DefaultPaperDimension: A4
*PaperDimension A4/A4: "595 842"
*PaperDimension A4.Borderless/A4 (borderless): "595 842"
)ppd";

// The private print service; stopped and removed with the fixture.
class PrivateCups : public ::testing::Test {
 protected:
  void SetUp() override {
    cupsd_ = QStandardPaths::findExecutable("cupsd", {"/usr/sbin", "/sbin", "/usr/local/sbin"});
    if (cupsd_.isEmpty()) GTEST_SKIP() << "no cupsd on this machine";
    lpadmin_ = tool("lpadmin");
    ASSERT_FALSE(lpadmin_.isEmpty()) << "cupsd without lpadmin";
    ASSERT_TRUE(root_.isValid());
    const passwd* me = ::getpwuid(::geteuid());
    if (me == nullptr) GTEST_SKIP() << "this user has no name, by which the print service would let it in";
    const QByteArray user = me->pw_name;
    // The service runs its filter as an unprivileged user: the folders must be open to it.
    const QFile::Permissions open = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                    QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther;
    ASSERT_TRUE(QFile::setPermissions(root_.path(), open));
    const QDir dir(root_.path());
    for (const char* sub : {"spool", "cache", "state", "log", "tmp", "out"}) ASSERT_TRUE(dir.mkdir(sub));
    ASSERT_TRUE(QFile::setPermissions(dir.filePath("out"), open | QFile::WriteGroup | QFile::WriteOther));
    ASSERT_TRUE(QFile::setPermissions(dir.filePath("tmp"), open | QFile::WriteGroup | QFile::WriteOther));
    // The socket's folder keeps every other user out.
    ASSERT_TRUE(dir.mkdir("socket"));
    ASSERT_TRUE(QFile::setPermissions(dir.filePath("socket"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    socket_ = dir.filePath("socket/cups.sock");
    output_ = dir.filePath("out/job.pdf");

    const QString filter = dir.filePath("pass-pdf");
    ASSERT_TRUE(writeText(filter, "#!/bin/sh\n# job user title copies options [file]\nexec cat \"${6:--}\"\n",
                          open));
    ASSERT_TRUE(writeText(dir.filePath("cupsd.conf"),
                          "Listen " + socket_.toUtf8() +
                              "\nLogLevel warn\nWebInterface No\nBrowsing No\n"
                              // The user running the tests, known by the socket's peer
                              // credentials, may do everything, the queue's administration
                              // too (so an ordinary user's run can set it up); nobody else
                              // may do anything.
                              "<Location />\n  AuthType Default\n  Require user " + user +
                              "\n  Order allow,deny\n  Allow localhost\n</Location>\n"
                              "DefaultPolicy own\n<Policy own>\n  <Limit All>\n    AuthType Default\n"
                              "    Require user " + user + "\n    Order deny,allow\n  </Limit>\n</Policy>\n",
                          open));
    QByteArray files = "FileDevice Yes\n";
    for (const auto& [key, sub] : {std::pair{"ServerRoot", ""}, {"StateDir", "/state"}, {"CacheDir", "/cache"},
                                   {"RequestRoot", "/spool"}, {"TempDir", "/tmp"},
                                   {"AccessLog", "/log/access_log"}, {"ErrorLog", "/log/error_log"},
                                   {"PageLog", "/log/page_log"}})
      files += QByteArray(key) + ' ' + root_.path().toUtf8() + sub + '\n';
    ASSERT_TRUE(writeText(dir.filePath("cups-files.conf"), files, open));
    ASSERT_TRUE(writeText(dir.filePath("durazidq.ppd"), QByteArray(kPpd).replace("@FILTER@", filter.toUtf8()),
                          open));

    // The job's own temporary files go where this test alone looks.
    ASSERT_TRUE(dir.mkdir("client"));
    oldTmp_ = qgetenv("TMPDIR");
    qputenv("TMPDIR", dir.filePath("client").toUtf8());
    qputenv("CUPS_SERVER", socket_.toUtf8());
    cupsSetServer(socket_.toUtf8().constData());  // also for a process that asked before
    startService();
    ASSERT_TRUE(admin(lpadmin_, {"-p", kQueue, "-v", "file:" + output_, "-P", dir.filePath("durazidq.ppd"), "-E"}));
  }

  void TearDown() override {
    stopService();
    cupsSetServer(nullptr);
    qunsetenv("CUPS_SERVER");
    if (oldTmp_.isNull())
      qunsetenv("TMPDIR");
    else
      qputenv("TMPDIR", oldTmp_);
  }

  static QString tool(const char* name) {
    return QStandardPaths::findExecutable(name, {"/usr/sbin", "/usr/bin", "/sbin", "/bin"});
  }

  void startService() {
    service_ = std::make_unique<QProcess>();
    service_->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    service_->start(cupsd_, {"-f", "-c", QDir(root_.path()).filePath("cupsd.conf"), "-s",
                             QDir(root_.path()).filePath("cups-files.conf")});
    ASSERT_TRUE(service_->waitForStarted(5000));
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 10000) {
      if (listening(socket_)) return;
      QThread::msleep(50);
    }
    FAIL() << "the private cupsd did not come up";
  }

  void stopService() {
    if (!service_) return;
    service_->terminate();
    if (!service_->waitForFinished(5000)) {
      service_->kill();
      service_->waitForFinished(2000);
    }
    service_.reset();
  }

  bool admin(const QString& program, const QStringList& args) {
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedChannels);
    p.start(program, args);
    return p.waitForFinished(10000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
  }

  // A working folder whose stored choice is the private queue.
  std::unique_ptr<QTemporaryDir> folderChoosingTheQueue() {
    auto folder = std::make_unique<QTemporaryDir>();
    writeText(folder->filePath("tiskalnik.DAT"), QByteArray("printer=") + kQueue + "\npaper=A4\n",
              QFile::ReadOwner | QFile::WriteOwner);
    return folder;
  }

  int jobCount() {
    cups_job_t* jobs = nullptr;
    const int n = cupsGetJobs(&jobs, kQueue, 0, CUPS_WHICHJOBS_ALL);
    cupsFreeJobs(n, jobs);
    return n;
  }

  // The device file once the service has written it whole.
  bool waitForOutput() {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 15000) {
      QFile f(output_);
      if (f.open(QIODevice::ReadOnly) && f.readAll().trimmed().endsWith("%%EOF")) return true;
      QThread::msleep(50);
    }
    return false;
  }

  static void printTwoSheets(QtPrinter& printer) {
    printer.line(0, 0, 100 * 56.7, 0);
    printer.newPage();
    printer.line(0, 0, 0, 100 * 56.7);
    printer.newPage();
    printer.endDoc();
  }

  QTemporaryDir root_;
  QString cupsd_, lpadmin_, socket_, output_;
  QByteArray oldTmp_;
  std::unique_ptr<QProcess> service_;
};

}  // namespace durazid::platform::qt::test_cups
