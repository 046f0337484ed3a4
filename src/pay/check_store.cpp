// The pay check's claim, its store and the delete of a stored check: the
// protocol of pay/paycheck.h.
#include <vector>

#include "data/range_cursor.h"
#include "pay/check_internal.h"
#include "pay/paycheck.h"
#include "session/audit.h"

namespace pay {

namespace check {

std::string file_error(const DataFile& f) {
  const std::string& n = f.def().file_name;
  return n.substr(0, n.find('.')) + ": " + f.error_text();
}

Status failed(const DataFile& f) { return Status::Error(f.error(), file_error(f)); }

std::string code_of(std::string_view cd) { return std::string(rtrim(upper(cd))); }

Status sweep_lines(Session& s, std::string_view employee, std::string_view date) {
  s.TAD.clear();
  s.TAD.CD = employee;
  s.TAD.DT = date;
  const std::string group = upper(s.TAD.EMPADJGRP());
  std::vector<int32_t> found;
  RangeCursor pair(s.TAD, s.TAD.TADKEY, [&] { return upper(s.TAD.EMPADJGRP()) == group; });
  while (pair.next()) found.push_back(s.TAD.pointer());
  if (!pair.status().ok()) return failed(s.TAD);
  for (int32_t rn : found) {
    s.TAD.get(rn);
    if (s.TAD.error() == 0) s.TAD.del();
    if (s.TAD.error() && s.TAD.error() != kRecordNotFound) return failed(s.TAD);
  }
  s.TAD.clear();
  return Status();
}

Status find_check(Session& s, std::string_view employee, std::string_view date, bool fresh) {
  KeepBuffer form(s.TRN);
  s.TRN.clear();
  s.TRN.CD = employee;
  s.TRN.DT = date;
  if (fresh) s.TRN.hold();
  s.TRN.get(s.TRN.KEY1);
  int rc = s.TRN.error();
  const std::string text = rc && rc != kRecordNotFound ? file_error(s.TRN) : std::string(error_text_of(rc));
  if (fresh) {
    s.TRN.release();
    if (rc == kAlreadyHeld) rc = kNotAvailable;
  }
  return rc ? Status::Error(rc, text) : Status();
}

}  // namespace check

using check::failed;
using check::file_error;
using check::find_check;
using check::KeepBuffer;

bool PayCheck::holds_claim(std::string_view employee, std::string_view date) const {
  return claimed_ && compare_text(upper(claim_cd_.view()), upper(employee)) == 0 &&
         compare_text(upper(claim_dt_.view()), upper(date)) == 0;
}

void PayCheck::reset() {
  abandon();
  base_ = 0;
  first_ = true;
  paid_ = false;
  employee_ = 0;
  ytd_ = 0;
  store_left_ = nullptr;
  lines_.clear();
}

Status PayCheck::claim(std::string_view employee_in, std::string_view date_in) {
  if (holds_claim(employee_in, date_in)) return Status();
  // Copies: the pair may be the TRN buffer's own fields.
  const std::string employee(employee_in), date(date_in);
  abandon();
  if (Status st = s_.claims.take_employee(employee); !st.ok())
    return st.code() == kNotAvailable ? Status::Error(kNotAvailable, kBeingPaidElsewhere)
                                      : st.with_context(Claims::kFileName);
  claimed_ = true;
  claim_cd_ = employee;
  claim_dt_ = date;
  s_.TAD.defer_sync(true);
  // Under the claim no other station writes lines of the pair; lines without
  // a stored check were left by a station that died.
  Status st = find_check(s_, employee, date, true);
  if (st.code() == kRecordNotFound)
    st = check::sweep_lines(s_, employee, date);
  else if (st.code() == kNotAvailable)
    st = Status::Error(kNotAvailable, kBeingPaidElsewhere);  // the stored check is held: a station works on it
  if (!st.ok()) {
    s_.claims.release_employee(employee);
    claimed_ = false;
    s_.TAD.defer_sync(false);
  }
  return st;
}

void PayCheck::abandon() {
  if (!claimed_) return;
  if (store_left_ == kLeftToStartUp) {
    // A store that failed could not tell whether its check reached the
    // file: the lines go only when it can now be read that it did not.
    if (find_check(s_, claim_cd_.view(), claim_dt_.view(), true).code() != kRecordNotFound) lines_.clear();
    store_left_ = nullptr;
  }
  delete_lines();
  s_.claims.release_employee(claim_cd_.view());
  s_.TAD.defer_sync(false);
  claimed_ = false;
  first_ = true;
  base_ = 0;
  s_.TRN.GROSS = 0.0;
  s_.TRN.TOTADD = 0.0;
  s_.TRN.TOTDED = 0.0;
  s_.TRN.NETAMT = 0.0;
}

Status PayCheck::sync_lines() {
  s_.TAD.sync();
  return s_.TAD.error() ? failed(s_.TAD) : Status();
}

// A store that failed: what it left, and why.
Status PayCheck::store_failed(const char* left, int code, const std::string& reason) {
  store_left_ = left;
  return Status::Error(code, std::string(left) + ": " + reason);
}

// A store that failed once the check record was (or may have been) added:
// its lines are the stored check's from now on, never this station's to
// delete, and the claim goes. Start-up raises the card, or sweeps the lines
// of a check that did not reach the file after all.
Status PayCheck::left_on_disk(const char* left, int code, const std::string& reason) {
  {
    KeepBuffer check(s_.TRN);
    lines_.clear();
    abandon();
  }
  return store_failed(left, code, reason);
}

Status PayCheck::store() {
  store_left_ = nullptr;
  // The lines first: once the check record is on disk they must be too.
  if (Status st = sync_lines(); !st.ok()) return store_failed(kNotStored, st.code(), st.text());
  const TrnRec check = s_.TRN.rec();
  s_.MST.hold();
  s_.MST.get(employee_);
  if (int rc = s_.MST.error()) {
    const std::string reason = file_error(s_.MST);
    s_.MST.release();
    s_.TRN.rec() = check;
    if (rc != kRecordNotFound) return store_failed(kNotStored, rc, reason);
    return Status::Error(rc, kEmployeeDeleted);
  }
  if (!first_ && s_.MST.GROSS_TODT.scaled() != ytd_) {
    // The taxes were computed from another year to date: the check is
    // calculated again, for the operator to see before it is stored.
    s_.MST.release();
    s_.TRN.rec() = check;
    if (Status st = calculate(); !st.ok()) return st;
    return Status::Error(kCheckRecalculated, kRecalculated);
  }
  // Journaled before the check reaches the file.
  AuditTicket audit;
  if (Status st = audit_begin(s_, "CHECK STORED", s_.TRN, 0, check.CD.trimmed() + " " + check.DT.str(), nullptr,
                              reinterpret_cast<const uint8_t*>(&check), &audit);
      !st.ok()) {
    s_.MST.release();
    s_.TRN.rec() = check;
    return store_failed(kNotStored, st.code(), st.text());
  }
  s_.TRN.rec() = check;
  s_.TRN.add();
  if (int rc = s_.TRN.error()) {
    const std::string reason = file_error(s_.TRN);
    const std::string text = s_.TRN.error_text();
    s_.MST.release();
    s_.TRN.rec() = check;
    // Stored meanwhile (not by this check): the lines are still this
    // station's own.
    if (rc == kDuplicateKey) {
      audit_end(s_, audit, AuditOutcome::kNotDone);
      return Status::Error(rc, text);
    }
    // An add that reported an error may have reached the file all the same.
    const Status there = find_check(s_, check.CD.view(), check.DT.view());
    audit_end(s_, audit,
              there.code() == kRecordNotFound ? AuditOutcome::kNotDone
              : there.ok()                    ? AuditOutcome::kDone
                                              : AuditOutcome::kUnknown);
    if (there.code() == kRecordNotFound) return store_failed(kNotStored, rc, reason);
    if (there.ok()) return left_on_disk(kStoredCardLater, rc, reason);
    // Not known: the claim and the lines stay until the form gives the
    // check up (abandon reads once more).
    return store_failed(kLeftToStartUp, rc, reason);
  }
  audit_end(s_, audit, AuditOutcome::kDone);
  s_.MST.GROSS_TODT += check.GROSS;
  // Durable with the next write of the file: a power cut before it leaves
  // the card short of this check, which start-up mends.
  s_.MST.put_lazy();
  if (int rc = s_.MST.error()) {
    // The check is stored with its lines (the commit point); the card,
    // rewritten or not, is mended from the checks. Taking the check out
    // again could fail as well and leave it without its lines, or leave a
    // card that was rewritten after all above its checks.
    const std::string reason = file_error(s_.MST);
    s_.MST.release();
    s_.TRN.rec() = check;
    return left_on_disk(kStoredCardLater, rc, reason);
  }
  lines_.clear();  // the lines belong to a stored check now
  abandon();
  s_.TRN.rec() = check;
  return Status();
}

namespace {

// The year-to-date gross of the employee's card moved by `amount` under a
// hold. OK when done or when there is no card.
Status move_year_to_date(Session& s, std::string_view employee, double amount) {
  s.MST.clear();
  s.MST.CD = employee;
  s.MST.get(s.MST.KEY);
  if (s.MST.error() == kRecordNotFound) return Status();
  if (s.MST.error() == 0) {
    const int32_t card = s.MST.pointer();
    s.MST.hold();
    s.MST.get(card);
    if (s.MST.error() == kRecordNotFound) return Status();  // deleted meanwhile
    if (s.MST.error() == 0) {
      s.MST.GROSS_TODT += amount;
      s.MST.put();
    }
  }
  if (s.MST.error() == 0) return Status();
  const Status st = Status::Error(s.MST.error(), s.MST.error_text());
  s.MST.release();
  return st;
}

}  // namespace

Status delete_check(Session& s) {
  const int32_t check = s.TRN.pointer();
  // Held first: a second station deleting the same check waits, then finds
  // it gone, so its gross is taken off once.
  s.TRN.hold();
  s.TRN.get(check);
  if (s.TRN.error()) return Status::Error(s.TRN.error(), s.TRN.error_text());
  const TrnRec stored = s.TRN.rec();
  AuditTicket audit;
  // The pair's claim while its lines go: a crash leaves them to no check and
  // no live claim, and the next claim sweeps them.
  if (Status st = s.claims.take(stored.CD.view(), stored.DT.view()); !st.ok()) {
    s.TRN.release();
    s.TRN.rec() = stored;
    return st.code() == kNotAvailable ? Status::Error(kNotAvailable, kBeingPaidElsewhere) : st;
  }
  auto give_up = [&](const Status& st) {
    audit_end(s, audit, AuditOutcome::kNotDone);
    s.TRN.release();
    s.claims.release(stored.CD.view(), stored.DT.view());
    s.TRN.rec() = stored;
    return st;
  };
  // The check's lines, as they are now: only these go. Read before anything
  // changes, so that a read error leaves the check as it is.
  std::vector<int32_t> lines;
  const std::string group = upper(stored.CD.str() + stored.DT.str());
  s.TAD.clear();
  s.TAD.CD = stored.CD;
  s.TAD.DT = stored.DT;
  RangeCursor of_check(s.TAD, s.TAD.TADKEY, [&] { return upper(s.TAD.EMPADJGRP()) == group; });
  while (of_check.next()) lines.push_back(s.TAD.pointer());
  if (!of_check.status().ok()) return give_up(failed(s.TAD));
  // Journaled before anything changes.
  if (Status st = audit_begin(s, "CHECK DELETED", s.TRN, check, stored.CD.trimmed() + " " + stored.DT.str(),
                              reinterpret_cast<const uint8_t*>(&stored), nullptr, &audit);
      !st.ok())
    return give_up(st);
  if (Status st = move_year_to_date(s, stored.CD.view(), -stored.GROSS.value()); !st.ok()) return give_up(st);
  // The check before its lines: lines left by a crash in between belong to
  // no check and are swept, while a check without its lines would count. A
  // crash before the check goes leaves the card short of it, which start-up
  // mends (repair_year_to_date).
  s.TRN.get(check);
  if (s.TRN.error() == 0) s.TRN.del();
  if (s.TRN.error()) {
    const Status st = Status::Error(s.TRN.error(), s.TRN.error_text());
    // The check is there still: the card as it was. When the delete may have
    // gone through (its text says so), the card stays lowered and the lines
    // stay: a check left there is raised back on its card at the next start
    // (repair_year_to_date), lines left without a check are swept then.
    if (st.code() != kKeysBehind) (void)move_year_to_date(s, stored.CD.view(), stored.GROSS.value());
    if (st.code() == kKeysBehind) audit_end(s, audit, AuditOutcome::kUnknown);
    return give_up(st);
  }
  audit_end(s, audit, AuditOutcome::kDone);
  // The check is gone: an error from here on says so, and the lines left
  // belong to no check (swept at the next start or claim of the pair).
  Status st;
  for (int32_t rn : lines) {
    s.TAD.get(rn);
    if (s.TAD.error() == 0) s.TAD.del();
    if (s.TAD.error() && s.TAD.error() != kRecordNotFound) {
      st = Status::Error(kKeysBehind, "Pay check deleted; its lines go at the next start: " + s.TAD.error_text());
      break;
    }
  }
  s.claims.release(stored.CD.view(), stored.DT.view());
  s.TRN.clear();
  return st;
}

}  // namespace pay
