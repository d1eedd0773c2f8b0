cmake_minimum_required(VERSION 3.25)
# Removes files from the staged root that neither assets/ nor a generator makes
# any more (a gun dropped from the table, a renamed icon), so the root and an
# install hold exactly the current resources. Run with -DROOT=... -DKEEP=<list file>.
file(STRINGS ${KEEP} _keep)
file(GLOB_RECURSE _present RELATIVE ${ROOT} ${ROOT}/*)
foreach(f ${_present})
  if(NOT f IN_LIST _keep)
    message(STATUS "Pruning stale staged resource ${f}")
    file(REMOVE ${ROOT}/${f})
  endif()
endforeach()
