// Every way tavrin-serve's command line can be refused, and its other exit
// statuses, run on the built server: the exit status and the exact text on
// standard output and standard error. The help text is in
// tests/serve/golden/.
//
// In the texts of a row, {data} stands for the data folder (written by the
// office helper), {state} for the state folder, {scratch} for a scratch
// folder of the test's own (all end in "/") and {port} for a port this test
// holds.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "serve/serve_child.h"

namespace tavrin {
namespace {

// One command line to run and what must come of it: args may hold the {data}, {state}, {scratch}
// and {port} marks, which Fill swaps for real paths before the run; status is the exit status
// awaited; err, like out, is compared whole, so an empty string means nothing at all may be
// written there.
struct Row {
  std::vector<std::string> args;
  int status;
  std::string out;  // "@NAME": the text of tests/serve/golden/NAME
  std::string err;
};

// Swaps every occurrence of from for to, scanning left to right; for example
// Replaced("{data}x{data}", "{data}", "/d/") gives "/d/x/d/".
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  // The search resumes just past the inserted text, so text that to brings in is never searched
  // again; a to that contains from cannot loop.
  for (size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size())
    text.replace(at, from.size(), to);
  return text;
}

// A string as a C++ literal, to paste into a row when a text changes on purpose.
std::string Literal(const std::string& text) {
  // Carriage returns and newlines become their escapes, and quotes and backslashes get a
  // backslash, so the result pastes straight into a row.
  std::string out = "\"";
  for (unsigned char c : text) {
    if (c == '\r')
      out += "\\r";
    else if (c == '\n')
      out += "\\n";
    else if (c == '"' || c == '\\')
      out += std::string("\\") + static_cast<char>(c);
    else if (c < 0x20 || c >= 0x7F) {
      // Any other control byte or byte from 0x7F up is written as a hex escape and the literal is
      // closed and reopened right after it, because a C++ hex escape takes in every hex digit that
      // follows: byte 0x1b then "a" gives \x1b""a, not \x1ba.
      char b[8];
      std::snprintf(b, sizeof b, "\\x%02x\"\"", c);
      out += b;
    } else
      out += static_cast<char>(c);
  }
  // The closing quote ends the last literal piece; adjacent literals join, so the pieces still
  // read as one string.
  return out + "\"";
}

// Each check runs the built server as its own process, with its exit status and both output
// streams caught in files of the scratch folder.
class ServeUsageGoldenTest : public ::testing::Test {
 protected:
  // Only the data folder is made here; the state folder is left for the server, so the rows see it
  // make that folder or refuse to.
  void SetUp() override {
    std::filesystem::create_directory(data_);
    // On failure the office helper's standard error is shown, read back from the scratch folder.
    ASSERT_EQ(test::RunOffice(data_, {}, scratch_), 0) << test::ReadText(scratch_ + "office.err");
    // A path that names a file, for the rows that point --state-dir at it or below it.
    std::ofstream(scratch_ + "plain") << "a file, not a folder";
    // A port that is taken: this test listens on it.
    socket_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // Value-initialised, so sin_port is 0 and bind lets the system pick a free port on the
    // loopback address.
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // getsockname needs the buffer size in and gives the used size out, so this is a variable and
    // not a constant.
    socklen_t size = sizeof at;
    // The socket is opened with SOCK_CLOEXEC, so a server spawned later does not inherit it; while
    // this test listens on the port, the server's own listen there must fail.
    ASSERT_EQ(::bind(socket_, reinterpret_cast<sockaddr*>(&at), sizeof at), 0);
    ASSERT_EQ(::listen(socket_, 1), 0);
    // The port the system picked is read back here, since the bind asked for 0.
    ASSERT_EQ(::getsockname(socket_, reinterpret_cast<sockaddr*>(&at), &size), 0);
    // ntohs turns the port from network byte order back into a number for the {port} mark.
    port_ = std::to_string(ntohs(at.sin_port));
  }
  // The held port is released only once the whole test is over, so it stays taken for every row.
  void TearDown() override {
    if (socket_ >= 0) ::close(socket_);
  }

  // Swaps each mark for its path or port, with data_, state_ and scratch_ all ending in "/";
  // "{scratch}plain/sub" becomes the scratch path followed by "plain/sub".
  std::string Fill(std::string text) const {
    text = Replaced(text, "{data}", data_);
    text = Replaced(text, "{state}", state_);
    text = Replaced(text, "{scratch}", scratch_);
    return Replaced(text, "{port}", port_);
  }
  std::string Expected(const std::string& text) const {
    // A text starting with "@" names a file in the golden folder and is compared as read, with no
    // marks filled in; any other text has its marks filled in first.
    return text.starts_with("@") ? test::ReadText(std::string(TAVRIN_GOLDEN_DIR) + "/" + text.substr(1)) : Fill(text);
  }
  // A text of a run as a row would give it.
  std::string Back(const std::string& t) const {
    // Turns a real text back into a row's text for pasting; data_ and state_ begin with scratch_,
    // so they are swapped before it, or their paths would come out as "{scratch}data/" and
    // "{scratch}state/".
    std::string text = Replaced(t, data_, "{data}");
    text = Replaced(text, state_, "{state}");
    text = Replaced(text, scratch_, "{scratch}");
    return Literal(Replaced(text, port_, "{port}"));
  }

  // The first row to fail does not stop the rest; each one is checked in turn.
  void Check(const std::vector<Row>& rows) {
    for (const Row& row : rows) {
      std::vector<std::string> args;
      std::string shown;
      for (const std::string& a : row.args) {
        args.push_back(Fill(a));
        // The trace shows the arguments with their marks left in, so its text is the same on every
        // run.
        shown += " " + a;
      }
      SCOPED_TRACE("tavrin-serve" + shown);
      // Both streams go to the same two files on every row, and they are read back only after the
      // server has exited.
      const int status =
          test::WaitExit(test::Spawn(TAVRIN_SERVE_PATH, args, scratch_ + "serve.out", scratch_ + "serve.err", true));
      const std::string out = test::ReadText(scratch_ + "serve.out"), err = test::ReadText(scratch_ + "serve.err");
      EXPECT_EQ(status, row.status);
      // On a mismatch, the text as a pastable literal with its marks put back.
      EXPECT_EQ(out, Expected(row.out)) << Back(out);
      EXPECT_EQ(err, Expected(row.err)) << Back(err);
    }
  }

  // Members are set up in the order they are declared, so the scratch folder must come before the
  // paths built from it.
  const test::ScratchFolder scratchFolder_{"tavrin-serve-golden"};
  // Its path ends in "/", which lets the paths below be formed by plain appending.
  const std::string scratch_ = scratchFolder_.path();
  const std::string data_ = scratch_ + "data/";
  const std::string state_ = scratch_ + "state/";
  int socket_ = -1;
  std::string port_;
};

// The rows show the order of the checks: an unknown argument or an unpaired --tls-cert or
// --tls-key refuses the line before --help is looked at, whatever their order, while a bad
// --listen value after --help is never checked. A flag given "=value" is reported under its bare
// name, an empty value counts as missing, and every refusal exits 64.
TEST_F(ServeUsageGoldenTest, HelpAndWrongOptions) {
  Check({
      {{"--help"}, 0, "@help_serve.txt", ""},
      {{"-h"}, 0, "@help_serve.txt", ""},
      {{"--help", "--listen", "nonsense"}, 0, "@help_serve.txt", ""},
      {{"--help", "--bogus"}, 64, "", "tavrin-serve: unknown argument --bogus (see tavrin-serve --help)\n"},
      {{"--bogus", "-h"}, 64, "", "tavrin-serve: unknown argument --bogus (see tavrin-serve --help)\n"},
      {{"--tls-cert", "a", "--help"}, 64, "", "tavrin-serve: --tls-cert and --tls-key go together\n"},
      {{"--bogus"}, 64, "", "tavrin-serve: unknown argument --bogus (see tavrin-serve --help)\n"},
      {{"-x"}, 64, "", "tavrin-serve: unknown argument -x (see tavrin-serve --help)\n"},
      {{"extra"}, 64, "", "tavrin-serve: unknown argument extra (see tavrin-serve --help)\n"},
      {{"--insecure-http=yes"}, 64, "", "tavrin-serve: unknown argument --insecure-http (see tavrin-serve --help)\n"},
      {{"--listen"}, 64, "", "tavrin-serve: --listen needs a value\n"},
      {{"--listen="}, 64, "", "tavrin-serve: --listen needs a value\n"},
      {{"--data-folder", ""}, 64, "", "tavrin-serve: --data-folder needs a value\n"},
      {{"--state-dir"}, 64, "", "tavrin-serve: --state-dir needs a value\n"},
      {{"--revoke="}, 64, "", "tavrin-serve: --revoke needs a value\n"},
      {{"--tls-cert", "a"}, 64, "", "tavrin-serve: --tls-cert and --tls-key go together\n"},
      {{"--tls-key=b"}, 64, "", "tavrin-serve: --tls-cert and --tls-key go together\n"},
  });
}

// An address needs a port from 0 to 65535, and an IPv6 address needs brackets; port 0 is accepted
// as such, since "[::]:0" is refused only for its wildcard address. In every message the state
// folder's path is shown with a trailing "/".
TEST_F(ServeUsageGoldenTest, WrongListenAddressesAndStateFolders) {
  Check({
      {{"--data-folder", "{data}", "--state-dir", "{state}", "--listen", "nonsense"},
       64,
       "",
       "tavrin-serve: --listen nonsense is not ADDR:PORT (127.0.0.1:8080, [::1]:8080)\n"},
      {{"--data-folder", "{data}", "--state-dir", "{state}", "--listen", "127.0.0.1"},
       64,
       "",
       "tavrin-serve: --listen 127.0.0.1 is not ADDR:PORT (127.0.0.1:8080, [::1]:8080)\n"},
      {{"--data-folder", "{data}", "--state-dir", "{state}", "--listen", "127.0.0.1:"},
       64,
       "",
       "tavrin-serve: --listen 127.0.0.1: is not ADDR:PORT (127.0.0.1:8080, [::1]:8080)\n"},
      {{"--data-folder", "{data}", "--state-dir", "{state}", "--listen", ":8080"},
       64,
       "",
       "tavrin-serve: --listen :8080 is not ADDR:PORT (127.0.0.1:8080, [::1]:8080)\n"},
      {{"--data-folder", "{data}", "--state-dir", "{state}", "--listen", "127.0.0.1:65536"},
       64,
       "",
       "tavrin-serve: --listen 127.0.0.1:65536 is not ADDR:PORT (127.0.0.1:8080, [::1]:8080)\n"},
      {{"--data-folder", "{data}", "--state-dir", "{state}", "--listen", "127.0.0.1:123456"},
       64,
       "",
       "tavrin-serve: --listen 127.0.0.1:123456 is not ADDR:PORT (127.0.0.1:8080, [::1]:8080)\n"},
      {{"--data-folder", "{data}", "--state-dir", "{state}", "--listen", "127.0.0.1:80a"},
       64,
       "",
       "tavrin-serve: --listen 127.0.0.1:80a is not ADDR:PORT (127.0.0.1:8080, [::1]:8080)\n"},
      {{"--data-folder", "{data}", "--state-dir", "{state}", "--listen", "127.0.0.1:-1"},
       64,
       "",
       "tavrin-serve: --listen 127.0.0.1:-1 is not ADDR:PORT (127.0.0.1:8080, [::1]:8080)\n"},
      {{"--data-folder", "{data}", "--state-dir", "{state}", "--listen", "::1:8080"},
       64,
       "",
       "tavrin-serve: --listen ::1:8080 is not ADDR:PORT (127.0.0.1:8080, [::1]:8080)\n"},
      {{"--data-folder", "{data}", "--state-dir", "{state}", "--listen", "[::1]8080"},
       64,
       "",
       "tavrin-serve: --listen [::1]8080 is not ADDR:PORT (127.0.0.1:8080, [::1]:8080)\n"},
      {{"--data-folder", "{data}", "--state-dir", "{state}", "--listen", "[::1]:"},
       64,
       "",
       "tavrin-serve: --listen [::1]: is not ADDR:PORT (127.0.0.1:8080, [::1]:8080)\n"},
      {{"--data-folder", "{data}", "--state-dir", "{state}", "--listen", "[]:8080"},
       64,
       "",
       "tavrin-serve: --listen []:8080 is not ADDR:PORT (127.0.0.1:8080, [::1]:8080)\n"},
      {{"--data-folder", "{data}", "--state-dir", "{state}", "--listen", "0.0.0.0:8080"},
       64,
       "",
       "tavrin-serve: listening on 0.0.0.0 would send passwords across the network in clear: give --tls-cert and "
       "--tls-key, or --insecure-http\n"},
      {{"--data-folder", "{data}", "--state-dir", "{state}", "--listen=[::]:0"},
       64,
       "",
       "tavrin-serve: listening on :: would send passwords across the network in clear: give --tls-cert and --tls-key, "
       "or --insecure-http\n"},
      {{"--data-folder", "{data}", "--state-dir", "{data}state"},
       64,
       "",
       "tavrin-serve: the state folder {data}state/ is inside the data folder {data}; tavrin-serve writes nothing "
       "there (use --state-dir)\n"},
      {{"--data-folder", "{data}", "--state-dir", "{scratch}plain"},
       64,
       "",
       "tavrin-serve: the state folder {scratch}plain/ is not a folder\n"},
      {{"--data-folder", "{data}", "--state-dir", "{scratch}plain/sub"},
       64,
       "",
       "tavrin-serve: cannot make the state folder {scratch}plain/sub: Not a directory\n"},
  });
}

// A refused revoke exits 64, but a certificate that cannot be used and a busy port exit 1; a data
// folder that cannot be read still lets a revoke go ahead, with a warning line first.
TEST_F(ServeUsageGoldenTest, RevokeCertificatesAndABusyPort) {
  Check({
      {{"--data-folder", "{data}", "--state-dir", "{state}", "--revoke", "Nobody"},
       64,
       "",
       "tavrin-serve: there is no user named \"Nobody\" (a second user of a name is \"Name (2)\")\n"},
      {{"--data-folder", "{data}", "--state-dir", "{state}", "--revoke", "Ann (2)"},
       0,
       "",
       "tavrin-serve: the calendar feed of \"Ann (2)\" has a new address; the old one answers 404\n"},
      {{"--data-folder", "{scratch}missing/", "--state-dir", "{state}", "--revoke", "Ann"},
       0,
       "",
       "tavrin-serve: cannot read the data files (Pass.Dat: Folder not found: {scratch}missing); renewing the address "
       "of \"Ann\" all the same\ntavrin-serve: the calendar feed of \"Ann\" has a new address; the old one answers "
       "404\n"},
      {{"--data-folder", "{data}", "--state-dir", "{state}", "--tls-cert", "{scratch}none.pem", "--tls-key",
        "{scratch}none.key"},
       1,
       "",
       "tavrin-serve: cannot use the certificate {scratch}none.pem with the key {scratch}none.key\n"},
      {{"--data-folder", "{data}", "--state-dir", "{state}", "--listen", "127.0.0.1:{port}"},
       1,
       "",
       "tavrin-serve: cannot listen on 127.0.0.1:{port}\n"},
  });
}

// Stopped by a signal, the server ends with 0.
TEST_F(ServeUsageGoldenTest, ServesUntilStopped) {
  // Started with no --listen; the expected message shows that the server then serves plain http on
  // 127.0.0.1.
  test::ServeChild server({"--data-folder", data_, "--state-dir", state_}, scratch_);
  // A port of 0 means the server never began serving, and its standard error is shown.
  ASSERT_GT(server.port(), 0) << server.Err();
  // Stop returns the exit status, which must be 0 after the signal.
  EXPECT_EQ(server.Stop(), 0);
  EXPECT_EQ(server.Err(),
            "tavrin-serve: serving " + data_ + " on http://127.0.0.1:" + std::to_string(server.port()) + "/\n");
}

}  // namespace
}  // namespace tavrin
