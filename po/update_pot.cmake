# Puts the template made by xgettext (NEW) in place of po/muntal.pot (OLD)
# only when its messages differ: xgettext stamps every template with the time
# it was made, so that an unchanged tree would otherwise change at every run.
file(READ "${NEW}" new_text)
if(EXISTS "${OLD}")
  file(READ "${OLD}" old_text)
  string(REGEX REPLACE "\"POT-Creation-Date: [^\"]*\"" "" new_bare "${new_text}")
  string(REGEX REPLACE "\"POT-Creation-Date: [^\"]*\"" "" old_bare "${old_text}")
  if(new_bare STREQUAL old_bare)
    return()
  endif()
endif()
file(WRITE "${OLD}" "${new_text}")
