# Run at install time in the installed player folder: npm prune --omit=dev leaves the packages the
# player needs to run, as npm ci --omit=dev would install them; then the licence and notice files
# of each of them are copied to share/doc/velkaro/npm/<package>/.
set(player "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/share/velkaro/player")
find_program(NPM npm)
if(NPM)
  execute_process(
    COMMAND ${NPM} prune --omit=dev --offline --no-audit --no-fund --loglevel=error
    WORKING_DIRECTORY ${player} RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "npm prune --omit=dev failed in ${player}")
  endif()
else()
  message(WARNING "npm not found: the player's development npm packages, if any, stay installed")
endif()

file(GLOB_RECURSE manifests "${player}/node_modules/*package.json")
foreach(manifest ${manifests})
  file(RELATIVE_PATH relative "${player}" "${manifest}")
  if(NOT relative MATCHES "^(.*/)?node_modules/((@[^/]+/)?[^/@]+)/package.json$")
    continue()
  endif()
  set(name "${CMAKE_MATCH_2}")
  get_filename_component(folder "${manifest}" DIRECTORY)
  file(GLOB notices LIST_DIRECTORIES false "${folder}/LICEN[CS]E*" "${folder}/NOTICE*"
       "${folder}/ThirdPartyNotices*")
  if(notices)
    file(INSTALL ${notices} DESTINATION "${CMAKE_INSTALL_PREFIX}/share/doc/velkaro/npm/${name}")
  endif()
endforeach()
