# Makes one page of the user guide: its Markdown through cmark-gfm, links between pages turned
# from .md to .html, in the page template with the page's title (its first heading).
# cmake -DCMARK=... -DINPUT=page.md -DOUTPUT=page.html -DTEMPLATE=page.html.in -DVERSION=...
#       -P GuidePage.cmake
execute_process(
  COMMAND ${CMARK} --to html --extension table --extension autolink --extension strikethrough
          --smart ${INPUT}
  OUTPUT_VARIABLE BODY
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmark-gfm failed on ${INPUT}")
endif()
# Links to other pages, with or without an anchor.
string(REGEX REPLACE "href=\"([A-Za-z0-9_-]+)\\.md\"" "href=\"\\1.html\"" BODY "${BODY}")
string(REGEX REPLACE "href=\"([A-Za-z0-9_-]+)\\.md#" "href=\"\\1.html#" BODY "${BODY}")
file(STRINGS ${INPUT} lines LIMIT_COUNT 1 REGEX "^# ")
if(lines)
  string(REGEX REPLACE "^# +" "" TITLE "${lines}")
else()
  get_filename_component(TITLE ${INPUT} NAME_WE)
endif()
configure_file(${TEMPLATE} ${OUTPUT} @ONLY)
