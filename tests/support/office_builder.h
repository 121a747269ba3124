// The offices of the tests, built by name: users, locations, start date,
// passwords and timetable rows, e.g.
//
//   auto office = test::OfficeBuilder().Users({"Ann", "Bob"}).Locations({"Office", "Home"})
//                     .Row(1, {{1, 2}, {2, 0}}).Build();
//
// Into(office) fills an office that windows already work on (the fixture's).
// Anything not named stays as in a fresh office.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "model/office.h"

namespace tavrin::test {

class OfficeBuilder {
 public:
  // Users 1..n (UserCount n); user 0 is left alone unless Admin() is called.
  OfficeBuilder& Users(std::vector<std::string> names) {
    users_ = std::move(names);
    return *this;
  }
  // UserNames[0] = "!Admin".
  OfficeBuilder& Admin() {
    admin_ = true;
    return *this;
  }
  // Locations 1..n (LocationCount n).
  OfficeBuilder& Locations(std::vector<std::string> names) {
    locations_ = std::move(names);
    return *this;
  }
  OfficeBuilder& Start(int32_t startDate) {
    start_ = startDate;
    return *this;
  }
  // Passwords 0..n as stored (hashes, or clear passwords of older files).
  OfficeBuilder& Passwords(std::vector<std::string> stored) {
    passwords_ = std::move(stored);
    return *this;
  }
  // Users 1..n with their stored passwords, and the administrator's password
  // (Passwords 0..n).
  OfficeBuilder& UsersWithPasswords(std::string adminPassword,
                                    const std::vector<std::pair<std::string, std::string>>& users) {
    std::vector<std::string> names;
    passwords_ = {std::move(adminPassword)};
    for (const auto& [name, password] : users) {
      names.push_back(name);
      passwords_.push_back(password);
    }
    users_ = std::move(names);
    return *this;
  }
  // The AM and PM locations of `user` from working day `firstDay` on.
  OfficeBuilder& Row(int user, std::vector<std::pair<int16_t, int16_t>> days, int firstDay = 0) {
    rows_.push_back({user, firstDay, std::move(days)});
    return *this;
  }

  void Into(Office& m) const {
    if (admin_) m.UserNames[0] = kAdminName;
    if (users_) {
      m.UserCount = static_cast<int16_t>(users_->size());
      for (size_t i = 0; i < users_->size(); ++i) m.UserNames[i + 1] = (*users_)[i];
    }
    if (locations_) {
      m.LocationCount = static_cast<int16_t>(locations_->size());
      for (size_t i = 0; i < locations_->size(); ++i) m.Locations[i + 1] = (*locations_)[i];
    }
    for (size_t i = 0; i < passwords_.size(); ++i) m.Passwords[i] = passwords_[i];
    if (start_) m.StartDate = *start_;
    for (const RowDays& r : rows_) {
      for (size_t d = 0; d < r.days.size(); ++d) {
        auto& day = m.TimeTable[static_cast<size_t>(r.user)][static_cast<size_t>(r.firstDay) + d];
        day[kAM] = r.days[d].first;
        day[kPM] = r.days[d].second;
      }
    }
  }

  std::unique_ptr<Office> Build() const {
    auto office = std::make_unique<Office>();
    Into(*office);
    return office;
  }

 private:
  struct RowDays {
    int user;
    int firstDay;
    std::vector<std::pair<int16_t, int16_t>> days;
  };
  std::optional<std::vector<std::string>> users_;
  std::optional<std::vector<std::string>> locations_;
  std::vector<std::string> passwords_;
  std::optional<int32_t> start_;
  bool admin_ = false;
  std::vector<RowDays> rows_;
};

}  // namespace tavrin::test
