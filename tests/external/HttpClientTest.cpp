#include "external/HttpClient.h"

#include <gtest/gtest.h>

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

  get.Url = server.Url + "to_http";
  reply = HttpRequest(get);
  EXPECT_FALSE(reply.Ok);
  EXPECT_TRUE(reply.Body.empty());
  EXPECT_FALSE(reply.Error.empty());

  get.Url = server.Url + "big.txt";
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
  post.Body = std::string("{\"name\":\"caf\xC3\xA9\",\"n\":1}\n", 24);
  reply = HttpRequest(post);
  EXPECT_TRUE(reply.Ok) << reply.Error;
  const auto requests = server.Requests();
  ASSERT_EQ(requests.size(), 7u);  // the followed redirect is a request of its own
  EXPECT_EQ(requests.back()["method"], "POST");
  EXPECT_EQ(requests.back()["content_type"], "application/json");
  EXPECT_EQ(test::THttpsStandIn::Body(requests.back()), post.Body);
}

TEST(HttpClient, ServerCertificateIsVerified) {
  test::THttpsStandIn& server = test::THttpsStandIn::Shared();
  server.Serve("a.txt", "x");
  THttpRequest get;
  get.Url = server.Url + "a.txt";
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
