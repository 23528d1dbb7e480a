# The data folder "bin" beside the built programs: the ROM image and the
# pictures are copied from the source folder bin/, the help pages are made
# from help/<Name>.txt (UTF-8) as bin/<Name>.zvh in Windows-1251 with CR LF.

if(NOT ZORVAN_DATA_DIR)
  set(ZORVAN_DATA_DIR ${CMAKE_SOURCE_DIR}/bin)
endif()
set(ZORVAN_DATA_OUTPUT_DIR ${CMAKE_BINARY_DIR}/bin)

set(_zorvan_data_files
  ZORVAN.rom
  SwitchG.zvb SwitchY.zvb SwitchR.zvb SwitchW.zvb
  NumberG.zvb NumberY.zvb ArrowY.zvb
  ShadowMemoryOn.zvb ShadowMemoryOff.zvb)
set(_zorvan_help_pages About Description Controls Requirements Version FirstProgram Assembler)

# Configure again when a file comes to or leaves bin/ (the ROM image is
# assembled and committed separately).
file(GLOB _zorvan_data_present CONFIGURE_DEPENDS ${ZORVAN_DATA_DIR}/*)

set(_zorvan_data_outputs)
foreach(name IN LISTS _zorvan_data_files)
  set(src ${ZORVAN_DATA_DIR}/${name})
  set(dst ${ZORVAN_DATA_OUTPUT_DIR}/${name})
  if(NOT EXISTS ${src})
    message(WARNING "bin/${name} is missing; the data folder is built without it")
    continue()
  endif()
  add_custom_command(OUTPUT ${dst}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${ZORVAN_DATA_OUTPUT_DIR}
    COMMAND ${CMAKE_COMMAND} -E copy ${src} ${dst}
    DEPENDS ${src}
    COMMENT "Data folder: ${name}"
    VERBATIM)
  list(APPEND _zorvan_data_outputs ${dst})
endforeach()

find_program(ZORVAN_ICONV iconv REQUIRED)
foreach(page IN LISTS _zorvan_help_pages)
  set(src ${CMAKE_SOURCE_DIR}/help/${page}.txt)
  set(dst ${ZORVAN_DATA_OUTPUT_DIR}/${page}.zvh)
  if(NOT EXISTS ${src})
    message(FATAL_ERROR "help/${page}.txt is missing")
  endif()
  add_custom_command(OUTPUT ${dst}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${ZORVAN_DATA_OUTPUT_DIR}
    COMMAND ${CMAKE_COMMAND} -DICONV=${ZORVAN_ICONV} -DIN=${src} -DOUT=${dst}
            -P ${CMAKE_CURRENT_LIST_DIR}/HelpPage.cmake
    DEPENDS ${src} ${CMAKE_CURRENT_LIST_DIR}/HelpPage.cmake
    COMMENT "Data folder: ${page}.zvh"
    VERBATIM)
  list(APPEND _zorvan_data_outputs ${dst})
endforeach()

# The faces the windows are laid out for, with their licences, from Debian's
# font packages (scripts/install-deps.sh installs them) into bin/fonts.
set(_zorvan_font_dirs /usr/share/fonts/opentype/urw-base35 /usr/share/fonts/truetype/dejavu)
set(_zorvan_fonts
  "fonts-urw-base35:NimbusSans-Regular.otf,NimbusSans-Bold.otf,P052-Roman.otf"
  "fonts-dejavu-core:DejaVuSans.ttf,DejaVuSans-Bold.ttf,DejaVuSansCondensed.ttf,DejaVuSerif-Bold.ttf,DejaVuSansMono.ttf,DejaVuSansMono-Bold.ttf")
set(_zorvan_font_outputs)
foreach(entry IN LISTS _zorvan_fonts)
  string(REGEX REPLACE ":.*" "" package "${entry}")
  string(REGEX REPLACE "^[^:]*:" "" names "${entry}")
  string(REPLACE "," ";" names "${names}")
  set(licence /usr/share/doc/${package}/copyright)
  if(NOT EXISTS ${licence})
    message(FATAL_ERROR "${licence} is missing: install the package ${package} (bash scripts/install-deps.sh)")
  endif()
  set(sources ${licence})
  set(targets ${package}.copyright)
  foreach(name IN LISTS names)
    find_file(ZORVAN_FONT_${name} ${name} PATHS ${_zorvan_font_dirs} NO_DEFAULT_PATH)
    if(NOT ZORVAN_FONT_${name})
      unset(ZORVAN_FONT_${name} CACHE)
      message(FATAL_ERROR "The font ${name} is missing: install the package ${package} (bash scripts/install-deps.sh)")
    endif()
    list(APPEND sources ${ZORVAN_FONT_${name}})
    list(APPEND targets ${name})
  endforeach()
  foreach(src dst_name IN ZIP_LISTS sources targets)
    set(dst ${ZORVAN_DATA_OUTPUT_DIR}/fonts/${dst_name})
    add_custom_command(OUTPUT ${dst}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${ZORVAN_DATA_OUTPUT_DIR}/fonts
      COMMAND ${CMAKE_COMMAND} -E copy ${src} ${dst}
      DEPENDS ${src}
      COMMENT "Data folder: fonts/${dst_name}"
      VERBATIM)
    list(APPEND _zorvan_font_outputs ${dst})
  endforeach()
endforeach()
list(APPEND _zorvan_data_outputs ${_zorvan_font_outputs})

add_custom_target(zorvan_data ALL DEPENDS ${_zorvan_data_outputs})

list(REMOVE_ITEM _zorvan_data_outputs ${_zorvan_font_outputs})
install(FILES ${_zorvan_data_outputs} DESTINATION ${CMAKE_INSTALL_DATADIR}/zorvan/bin)
install(FILES ${_zorvan_font_outputs} DESTINATION ${CMAKE_INSTALL_DATADIR}/zorvan/bin/fonts)

# The picture generator, built only on request (tools/make-pictures.sh).
if(EXISTS ${CMAKE_SOURCE_DIR}/tools/picgen/CMakeLists.txt)
  add_subdirectory(${CMAKE_SOURCE_DIR}/tools/picgen ${CMAKE_BINARY_DIR}/tools/picgen EXCLUDE_FROM_ALL)
endif()
