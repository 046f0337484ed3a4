# Each layer compiles against its own include root; these tests compile a
# probe against a layer's root and pass only when the compiler refuses what
# lies above the layer. A probe first includes (or calls) something of the
# layer itself and of a layer below, so a root that lost those fails the test
# too: the refusal of the upward part must be the first error, and an error
# about the layer's own part fails the test.

# layer | one of its own headers | a header of a layer below | a header above
set(pay_upward_includes
  "pay_platform|platform/console.h|platform/env.h|data/field.h"
  "pay_data|data/files.h|platform/env.h|frame/shapes/ui.h"
  "pay_shapes|frame/shapes/ui.h|data/field.h|session/session.h"
  "pay_session|session/session.h|frame/shapes/ui.h|output/output.h"
  "pay_writer|writer/report.h|data/field.h|session/session.h"
  "pay_output|output/report_steps.h|writer/report.h|reports/stubs.h"
  "pay_reports|reports/stubs.h|output/report_steps.h|pay/paycheck.h"
)
# The procedures' layers see the list of procedures but are declared only
# those of their own layer and below.
# layer | PAY_LAYER | a procedure of its own | a procedure above
set(pay_upward_calls
  "pay_output|PAY_LAYER_OUTPUT|ROUTE_FILE(s, \"\")|STUBRPT(s)"
  "pay_reports|PAY_LAYER_REPORTS|STUBRPT(s)|CALPAYFRM(s)"
  "pay_screens|PAY_LAYER_SCREENS|CALPAYFRM(s)|MAIN(s)"
)

# The compiler's messages are matched in plain ASCII: LC_ALL=C.
set(probes ${CMAKE_BINARY_DIR}/layer_probes)
file(MAKE_DIRECTORY ${probes})
# "'x.h' file not found" (clang), "x.h: No such file or directory" (GCC).
function(pay_missing_regex var header)
  string(REPLACE "." "\\." h ${header})
  set(${var} "'${h}' file not found|${h}: No such file or directory" PARENT_SCOPE)
endfunction()

foreach(row ${pay_upward_includes})
  string(REPLACE "|" ";" row "${row}")
  list(GET row 0 layer)
  list(GET row 1 own)
  list(GET row 2 below)
  list(GET row 3 above)
  set(probe ${probes}/${layer}_includes.cpp)
  file(WRITE ${probe} "#include \"${own}\"\n#include \"${below}\"\n#include \"${above}\"\n")
  add_test(NAME layer_${layer}_refuses_upward_include
    COMMAND ${CMAKE_CXX_COMPILER} -std=c++20 -fsyntax-only -I${PAY_INCLUDE_ROOTS}/${layer} ${probe})
  pay_missing_regex(refused ${above})
  pay_missing_regex(own_missing ${own})
  pay_missing_regex(below_missing ${below})
  set_tests_properties(layer_${layer}_refuses_upward_include PROPERTIES ENVIRONMENT LC_ALL=C
    PASS_REGULAR_EXPRESSION "${refused}" FAIL_REGULAR_EXPRESSION "${own_missing}|${below_missing}")
endforeach()

foreach(row ${pay_upward_calls})
  string(REPLACE "|" ";" row "${row}")
  list(GET row 0 layer)
  list(GET row 1 level)
  list(GET row 2 own)
  list(GET row 3 above)
  string(REGEX REPLACE "\\(.*" "" own_name "${own}")
  string(REGEX REPLACE "\\(.*" "" above_name "${above}")
  set(probe ${probes}/${layer}_calls.cpp)
  file(WRITE ${probe} "#include \"frame/procedures.h\"\n"
    "void probe(pay::Session& s) {\n  (void)(pay::${own});\n  (void)(pay::${above});\n}\n")
  add_test(NAME layer_${layer}_refuses_upward_call
    COMMAND ${CMAKE_CXX_COMPILER} -std=c++20 -fsyntax-only -DPAY_LAYER=${level}
      -I${PAY_INCLUDE_ROOTS}/${layer} ${probe})
  # "'X' is not a member of 'pay'" (GCC), "no member named 'X' in namespace 'pay'" (clang).
  set_tests_properties(layer_${layer}_refuses_upward_call PROPERTIES ENVIRONMENT LC_ALL=C
    PASS_REGULAR_EXPRESSION "'${above_name}' is not a member of 'pay'|no member named '${above_name}' in namespace 'pay'"
    FAIL_REGULAR_EXPRESSION "'${own_name}'|No such file|file not found")
endforeach()
