# Mirrors the resource folders "xml" and "images" of SOURCE into DESTINATION (beside an executable),
# so that files removed from the source tree do not linger in the build. Run with cmake -P.
foreach(folder xml images)
  file(REMOVE_RECURSE "${DESTINATION}/${folder}")
  file(MAKE_DIRECTORY "${DESTINATION}/${folder}")
  if(IS_DIRECTORY "${SOURCE}/${folder}")
    file(COPY "${SOURCE}/${folder}/" DESTINATION "${DESTINATION}/${folder}" PATTERN ".gitkeep" EXCLUDE)
  endif()
endforeach()
file(TOUCH "${STAMP}")
