# libtravo.so: the module's object libraries (travo_parts, from
# CMakeLists.txt) and its C entry points.
add_library(travo SHARED ${CMAKE_CURRENT_SOURCE_DIR}/module.cpp)
target_include_directories(travo PUBLIC ${PROJECT_SOURCE_DIR}/src)
# Linking an object library directly puts its objects into libtravo.so, so
# every procedure's static registration is in the library.
target_link_libraries(travo PUBLIC ${travo_parts})
target_compile_options(travo PRIVATE -Wall -Wextra -Wno-unused-parameter)
