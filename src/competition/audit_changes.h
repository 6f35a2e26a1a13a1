#pragma once
// What a page changed in a competition, found by comparing the values before and after it
// ran, written to the competition's audit trail.
#include "competition/audit_log.h"

#include <string>

namespace ws {

enum class TAuditScopeKind { Teams, Competition };

// Takes the values when made; Record() compares them with the values now and appends one
// entry per change (teams: one per team; competition: rules and details apart).
class TAuditScope {
  public:
    TAuditScope(std::string file, std::string address, TAuditScopeKind kind);
    void Record();

  private:
    std::string file_, address_;
    TAuditScopeKind kind_;
    TAuditValues teams_, rules_, details_;
};

// The values the audit compares, by readable name.
TAuditValues TeamAuditValues(const std::string& file);
TAuditValues RulesAuditValues(const std::string& file);
TAuditValues DetailAuditValues(const std::string& file);

} // namespace ws
