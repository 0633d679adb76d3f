#pragma once

#include <string>

namespace vornik::cloud {

// A PostgreSQL connection URL made safe to send over a network: when it names a host
// other than a local socket or loopback and sets no `sslmode` itself, `sslmode=verify-full`
// is added, so that libpq neither falls back to plain text nor accepts a certificate it
// cannot check. Every other URL comes back as it is. Pure.
//
//   | URL                                              | result                        |
//   |--------------------------------------------------|-------------------------------|
//   | postgresql://vornik@db.internal/vornik           | ...?sslmode=verify-full       |
//   | postgresql://db.internal/vornik?connect_timeout=5 | ...&sslmode=verify-full       |
//   | postgresql://db.internal/vornik?sslmode=require  | unchanged (the URL decides)   |
//   | postgresql://localhost/v, 127.0.0.1, [::1]       | unchanged (loopback)          |
//   | postgresql://%2Fvar%2Frun%2Fpostgresql/v, ///v   | unchanged (a local socket)    |
//   | postgresql:///v?host=/tmp                        | unchanged (a local socket)    |
//   | postgresql://a.example,localhost/v               | ...?sslmode=verify-full       |
std::string WithVerifiedTls(const std::string& url);

}  // namespace vornik::cloud
