// Browser-side behaviour shared by every page of the weigh station.
/* global $ */

// Stops a repeating timer (a page whose data request answers 401 has nothing more to show).
function cleartimer(timer) {
  if (timer) { clearInterval(timer); }
}

// Selects a table so the reader can copy it to the clipboard.
function selectElementContents(element) {
  var range = document.createRange();
  range.selectNodeContents(element);
  var selection = window.getSelection();
  selection.removeAllRanges();
  selection.addRange(range);
  try { document.execCommand('copy'); } catch (e) { /* selecting is enough */ }
}

// An Enter key in a table cell must not submit the whole form.
function noenterkey(e) {
  if ((e.keyCode || e.which) === 13) {
    e.preventDefault();
    return false;
  }
  return true;
}

// Moves the focus to the element with that id, selecting its text.
function setitemfocus(id) {
  var element = document.getElementById(id);
  if (element) {
    element.focus();
    if (element.select) { element.select(); }
  }
}

// Deletes a team that has no weigh-ins. The page is not reloaded: after a posted form a reload
// would post it again. done, when given, runs once the station has answered.
function deleteteam(teamid, compfile, done) {
  var query = 'deleteteam?teamid=' + encodeURIComponent(teamid);
  if (compfile) { query += '&compfile=' + encodeURIComponent(compfile); }
  $.ajax({ type: 'GET', url: query, async: true, complete: function () { if (done) { done(); } } });
}

// Asks the station for the help text of a topic and shows it in the help dialog.
function showhelp(topic, title) {
  $.ajax({
    type: 'GET',
    url: 'gethelp?' + encodeURIComponent(topic),
    async: true,
    success: function (data) {
      $('#helptitle').text(title || topic);
      $('#helptext').html(data);
      var dialog = document.getElementById('helpdialog');
      if (dialog) {
        dialog.style.display = 'block';
        if (dialog.showModal && !dialog.open) { dialog.showModal(); }
      }
    }
  });
}

// Selects the team of a tag number on the weigh station form; the change asks for its summary.
function findteambytag(tagno) {
  if (!tagno) { return; }
  $.ajax({
    type: 'GET',
    url: 'findteambytag?tagno=' + encodeURIComponent(tagno),
    dataType: 'json',
    async: true,
    success: function (data) {
      if (data && data.teamid && data.teamid !== '-1') {
        $('#scaleteam').val(data.teamid).change();
      }
    }
  });
}

$(document).ready(function () {
  // The language selector sets the language cookie, then shows the page again in it.
  $('#language').on('change', function () {
    $.ajax({
      type: 'GET',
      url: 'setlanguage?language=' + encodeURIComponent($(this).val()),
      async: true,
      complete: function () { window.location.reload(); }
    });
  });

  // Reprint buttons print the receipt of their weigh-in again.
  $(document).on('click', 'button.doreprint', function (e) {
    e.preventDefault();
    $.ajax({ type: 'GET', url: 'reprint?wid=' + encodeURIComponent($(this).val()), async: true });
  });

  // Help markers ask for the help text of their id.
  $(document).on('click', '.help', function () {
    showhelp(this.id, $(this).text());
  });

  // The tag field looks its team up as soon as the tag is complete; a tag reader's Enter
  // looks it up instead of submitting the form.
  $(document).on('change', '#tagid', function () { findteambytag($(this).val()); });
  $(document).on('keydown', '#tagid', function (e) {
    if ((e.keyCode || e.which) === 13) {
      e.preventDefault();
      findteambytag($(this).val());
    }
  });

  $('#helpexit').on('click', function () {
    var dialog = document.getElementById('helpdialog');
    if (dialog && dialog.close) { dialog.close(); }
  });
});
