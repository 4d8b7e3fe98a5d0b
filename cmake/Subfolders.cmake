# Tests, benchmarks, fuzz targets and tools are each a subfolder of their own: orvane_add_subfolders() adds
# every subfolder of the current folder that holds a CMakeLists.txt.
function(orvane_add_subfolders)
  file(GLOB entries LIST_DIRECTORIES true ${CMAKE_CURRENT_SOURCE_DIR}/*)
  foreach(entry IN LISTS entries)
    if(IS_DIRECTORY ${entry} AND EXISTS ${entry}/CMakeLists.txt)
      add_subdirectory(${entry})
    endif()
  endforeach()
endfunction()
