// The fixture of the tests that act as hosts: a freshly loaded driver for
// each test, and its entry points by name with the types the public header
// declares, so that every family is called with its own convention.
//
//   TEST_F(host, ...) { EXPECT_EQ(SEPC(ea)(4), 777); }
#pragma once

#include <gtest/gtest.h>

#include <tuple>
#include <utility>

#include "driver_under_test.h"
#include "host/driver.h"
#include "systemepc.h"

namespace systemepc::testing {

class host_fixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(driver_.open(driver_path())) << driver_path() << ": " << driver_.error();
    ASSERT_TRUE(driver_.missing().empty()) << "not exported: " << driver_.missing().front();
  }
  void TearDown() override { EXPECT_TRUE(driver_.unload()); }

  // The listed entry point `name`, of type F (the header's declaration).
  template <class F>
  F* entry(const char* name) const {
    return reinterpret_cast<F*>(driver_.address(name));
  }
  const host::driver& driver() const { return driver_; }

 private:
  host::driver driver_;
};

// Members of a host_fixture test: the entry point `name` as the header
// declares it; the unprefixed, c and std members of an operation; the c
// and std members of a text form.
#define SEPC(name) this->entry<decltype(::name)>(#name)
#define SEPC_FAMILIES(name) std::make_tuple(SEPC(name), SEPC(c##name), SEPC(std##name))
#define SEPC_TEXT_FAMILIES(name) std::make_tuple(SEPC(c##name), SEPC(std##name))

// Calls f with each member of a tuple of entry points.
template <class Tuple, class F>
void for_each_member(const Tuple& members, F&& f) {
  std::apply([&](auto... member) { (f(member), ...); }, members);
}

}  // namespace systemepc::testing
