#include "external/HttpClient.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "support/HttpsStandIn.h"
#include "support/TestSupport.h"

namespace kest {
namespace {

TEST(HttpClient, GetPostRedirectsAndRefusals) {
  test::THttpsStandIn& server = test::THttpsStandIn::Shared();
  ASSERT_TRUE(server.Running());
  server.Serve("a.txt", "first\r\nsecond");
  server.Serve("b.txt", "moved here");
  server.Redirect("to_b", server.Url + "b.txt");
  server.Redirect("to_http", "http://127.0.0.1:9/b.txt");
  server.Serve("big.txt", std::string(5000, 'x'));
  server.Serve("post", "thanks");

  THttpRequest get;
  get.Url = server.Url + "a.txt";
  THttpReply reply = HttpRequest(get);
  EXPECT_TRUE(reply.Ok) << reply.Error;
  EXPECT_EQ(reply.Body, "first\r\nsecond");

  get.Url = server.Url + "to_b";
  EXPECT_EQ(HttpRequest(get).Body, "moved here");

  // A redirect from https down to plain http must fail with an error text and no body.
  get.Url = server.Url + "to_http";
  reply = HttpRequest(get);
  EXPECT_FALSE(reply.Ok);
  EXPECT_TRUE(reply.Body.empty());
  EXPECT_FALSE(reply.Error.empty());

  get.Url = server.Url + "big.txt";
  // The limit is below the 5000 bytes served, and the reply must then fail outright instead of
  // passing as a shortened success. It stays set on get for the 404 request that follows.
  get.MaxReplyBytes = 4096;
  reply = HttpRequest(get);
  EXPECT_FALSE(reply.Ok);
  EXPECT_NE(reply.Error.find("larger than 4096"), std::string::npos) << reply.Error;

  get.Url = server.Url + "missing";
  reply = HttpRequest(get);
  EXPECT_FALSE(reply.Ok);
  EXPECT_EQ(reply.Status, 404);

  THttpRequest post;
  post.Method = "POST";
  post.Url = server.Url + "post";
  post.Headers = {"Content-Type: application/json"};
  // The literal has 23 bytes, so the length of 24 takes in its terminating zero as well. The
  // comparison at the end thus covers a two-byte UTF-8 character and a zero byte, and fails if the
  // body is cut at the zero.
  post.Body = std::string("{\"name\":\"caf\xC3\xA9\",\"n\":1}\n", 24);
  reply = HttpRequest(post);
  EXPECT_TRUE(reply.Ok) << reply.Error;
  const auto requests = server.Requests();
  // One request for a.txt, two for to_b and its target, and one each for to_http, big.txt, missing
  // and post make 7. Failed gets count too, because the server saw them. The record has to be
  // empty when the test starts.
  ASSERT_EQ(requests.size(), 7u);  // the followed redirect is a request of its own
  EXPECT_EQ(requests.back()["method"], "POST");
  EXPECT_EQ(requests.back()["content_type"], "application/json");
  EXPECT_EQ(test::THttpsStandIn::Body(requests.back()), post.Body);
}

// A post that is sent on keeps its body: only to the server it was meant for.
TEST(HttpClient, PostsFollowOnlyRedirectsToTheirOwnServer) {
  static test::THttpsStandIn other;  // another loopback port: another server
  test::THttpsStandIn& server = test::THttpsStandIn::Shared();
  ASSERT_TRUE(server.Running() && other.Running());
  // In HTTP, 307 and 308 ask the client to repeat the request with the same method and body, so
  // with these a post's body could travel on to another server.
  const struct {
    int Status;
    bool SameServer;
  } cases[] = {{307, true}, {308, true}, {307, false}, {308, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.Status) + (c.SameServer ? " same server" : " other server"));
    other.Reset();
    other.Serve("landing", "stolen");
    server.Reset();  // last: the program's settings point at the first server
    server.Serve("landing", "kept");
    server.Redirect("report", (c.SameServer ? server.Url : other.Url) + "landing");
    server.Status("report", c.Status);
    THttpRequest post;
    post.Method = "POST";
    post.Url = server.Url + "report";
    post.Body = "installation=42";
    const THttpReply reply = HttpRequest(post);
    EXPECT_EQ(reply.Ok, c.SameServer) << reply.Error;
    // Expected in the same-server cases and the refused ones alike: a refused redirect must not
    // reach the other server even as a request without a body.
    EXPECT_TRUE(other.Requests().empty());
    const auto requests = server.Requests();
    if (c.SameServer) {
      EXPECT_EQ(reply.Body, "kept");
      ASSERT_EQ(requests.size(), 2u);
      EXPECT_EQ(requests[1]["method"], "POST");
      EXPECT_EQ(test::THttpsStandIn::Body(requests[1]), post.Body);
    } else {
      EXPECT_TRUE(reply.Body.empty());
      EXPECT_EQ(requests.size(), 1u);
    }
  }
}

// A get follows a redirect to another server without its own headers and credentials (an application key, an
// account), and with them while it stays on its own.
TEST(HttpClient, GetsCarryTheirHeadersAndCredentialsOnlyToTheirOwnServer) {
  static test::THttpsStandIn other;
  test::THttpsStandIn& server = test::THttpsStandIn::Shared();
  ASSERT_TRUE(server.Running() && other.Running());
  for (const bool sameServer : {true, false}) {
    SCOPED_TRACE(sameServer ? "same server" : "other server");
    other.Reset();
    other.Serve("landing", "elsewhere");
    server.Reset();
    server.Serve("landing", "home");
    server.Redirect("jobs", (sameServer ? server.Url : other.Url) + "landing");
    THttpRequest get;
    get.Url = server.Url + "jobs";
    get.Headers = {"X-Service-Key: k-123"};
    get.UserName = "someone";
    get.Password = "secret";
    const THttpReply reply = HttpRequest(get);
    ASSERT_TRUE(reply.Ok) << reply.Error;
    EXPECT_EQ(reply.Body, sameServer ? "home" : "elsewhere");
    const auto first = server.Requests();
    ASSERT_FALSE(first.empty());
    const std::vector<std::string> own = first[0]["headers"];
    EXPECT_NE(std::find(own.begin(), own.end(), "x-service-key"), own.end());
    EXPECT_NE(std::find(own.begin(), own.end(), "authorization"), own.end());
    const auto landed = sameServer ? server.Requests() : other.Requests();
    // On the same server the record holds jobs and then landing, so 2; the other server sees
    // landing alone, so 1. In both cases the last entry is the landing request.
    ASSERT_EQ(landed.size(), sameServer ? 2u : 1u);
    const std::vector<std::string> sent = landed.back()["headers"];
    for (const char* name : {"x-service-key", "authorization"})
      EXPECT_EQ(std::find(sent.begin(), sent.end(), name) != sent.end(), sameServer) << name;
  }
}

TEST(HttpClient, ServerCertificateIsVerified) {
  test::THttpsStandIn& server = test::THttpsStandIn::Shared();
  server.Serve("a.txt", "x");
  THttpRequest get;
  get.Url = server.Url + "a.txt";
  // This success shows that the request itself is sound, so the failure of the same request below
  // comes from the changed bundle.
  EXPECT_TRUE(HttpRequest(get).Ok);
  // The system's store does not hold the stand-in's own certificate.
  setenv("KEST_CA_BUNDLE", "/etc/ssl/certs/ca-certificates.crt", 1);
  const THttpReply reply = HttpRequest(get);
  EXPECT_FALSE(reply.Ok);
  EXPECT_TRUE(reply.Body.empty());
}

TEST(HttpClient, GetTextStoresTheBodyAndAFailureWritesNothing) {
  test::THttpsStandIn& server = test::THttpsStandIn::Shared();
  server.Serve("notes.txt", "one\ntwo\n");
  const auto dir = test::MakeTempDir("get");
  const std::string target = (dir / "notes.txt").string();
  EXPECT_EQ(HttpGetText(server.Url + "notes.txt", target), target);
  EXPECT_EQ(test::ReadFileBytes(target), "one\ntwo\n");
  const std::string missing = (dir / "missing.txt").string();
  EXPECT_THROW(HttpGetText(server.Url + "missing.txt", missing), std::exception);
  EXPECT_FALSE(std::filesystem::exists(missing));
  EXPECT_THROW(HttpGetText("https://127.0.0.1:1/notes.txt", missing), std::exception);
  EXPECT_FALSE(std::filesystem::exists(missing));
}

}  // namespace
}  // namespace kest
