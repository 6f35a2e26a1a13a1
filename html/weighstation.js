// Browser-side behaviour shared by every page of the weigh station.
/* global $ */

// Stops a repeating timer (a page whose data request answers 401 has nothing more to show).
function cleartimer(timer) {
  if (timer) { clearInterval(timer); }
}

// Selects a table so the reader can copy it to the clipboard, and says whether it was copied.
function selectElementContents(element) {
  var range = document.createRange();
  range.selectNodeContents(element);
  var selection = window.getSelection();
  selection.removeAllRanges();
  selection.addRange(range);
  var copied = false;
  try { copied = document.execCommand('copy'); } catch (e) { copied = false; }
  var note = $(element).nextAll('.tabletools').first().find('.copynote');
  note.text(copied ? 'Copied to the clipboard' : 'Selected: press Ctrl+C to copy');
  clearTimeout(note.data('timer'));
  note.data('timer', setTimeout(function () { note.text(''); }, 4000));
}

// One CSV cell: always quoted; a text a spreadsheet would run as a formula (= + - @, or a tab or
// carriage return first) gets a leading apostrophe. Plain numbers, negative ones too, stay numbers.
function csvCell(text) {
  var value = String(text).replace(/\s+/g, ' ').trim();
  if (/^[=+\-@\t\r]/.test(value) && !/^-?\d+(\.\d+)?$/.test(value)) { value = "'" + value; }
  return '"' + value.replace(/"/g, '""') + '"';
}

// The rows of a table as shown (header row included) as CSV text with CR LF line ends.
function tableToCsv(table) {
  var lines = [];
  $(table).find('tr').each(function () {
    var cells = [];
    $(this).children('th,td').each(function () {
      var cell = $(this).clone();
      cell.find('button, input, script').remove();
      cells.push(csvCell(cell.text()));
      for (var i = 1; i < (this.colSpan || 1); i++) { cells.push('""'); }
    });
    lines.push(cells.join(','));
  });
  return lines.join('\r\n') + '\r\n';
}

// A file name from the report's heading: letters, digits and dashes only.
function csvFileName(table) {
  var heading = $(table).closest('#teamresults').prevAll('.topheader').first().text() ||
    document.title || 'results';
  var name = heading.toLowerCase().replace(/[^a-z0-9]+/g, '-').replace(/^-+|-+$/g, '');
  return (name || 'results') + '.csv';
}

// Saves the table as a UTF-8 CSV file with a byte-order mark, so spreadsheets read names right.
function downloadCsv(table) {
  var blob = new Blob(['\ufeff' + tableToCsv(table)], { type: 'text/csv;charset=utf-8' });
  var link = document.createElement('a');
  link.href = URL.createObjectURL(blob);
  link.download = csvFileName(table);
  document.body.appendChild(link);
  link.click();
  setTimeout(function () { URL.revokeObjectURL(link.href); link.remove(); }, 1000);
}

// Each results table gets its tools after the Copy to Clipboard button.
function addTableTools() {
  $('input.clipboard').each(function () {
    var button = $(this);
    if (button.next('.tabletools').length) { return; }
    var table = button.prevAll('table').first();
    if (!table.length) { return; }
    var tools = $('<div class="tabletools"></div>');
    var download = $('<button type="button" class="downloadcsv">Download CSV</button>');
    download.on('click', function () { downloadCsv(table[0]); });
    button.detach();
    tools.append(button, download, $('<span class="copynote" role="status"></span>'));
    table.after(tools);
  });
}

// On a narrow screen a wide table scrolls inside its box; its leading position and team columns
// stay in view.
function stickLeadingColumns(table) {
  var header = table.rows.length ? table.rows[0].cells : [];
  var count = 0;
  while (count < header.length && count < 2 &&
    /^(#|pos|seq|team|name|t_name)$/i.test($(header[count]).text().trim())) { count++; }
  if (!count) { return; }
  var lefts = [0];
  for (var c = 1; c < count; c++) { lefts.push(lefts[c - 1] + header[c - 1].offsetWidth); }
  $(table.rows).each(function () {
    var column = 0;
    for (var i = 0; i < this.cells.length && column < count; i++) {
      var cell = this.cells[i];
      if ((cell.colSpan || 1) !== 1) { break; }
      $(cell).addClass('stickcol').css('left', lefts[column] + 'px');
      column++;
    }
  });
}

function stickAllTables() {
  $('table.teamresulttable, table.prettytable').each(function () {
    $(this.rows).children('.stickcol').removeClass('stickcol').css('left', '');
    if (!$(this).hasClass('compact')) { stickLeadingColumns(this); }
  });
}

var narrowScreen = window.matchMedia ? window.matchMedia('(max-width: 700px)') : null;

function isNarrowScreen() {
  return !!(narrowScreen && narrowScreen.matches);
}

// The columns a phone shows of a report: its place, who (team, else division or name) and the
// figure it ranks by (marked by the station, else the weight or total it lists).
function keyColumns(table) {
  var header = table.rows.length ? table.rows[0].cells : [];
  var names = [];
  for (var i = 0; i < header.length; i++) { names.push($(header[i]).text().trim().toUpperCase()); }
  var find = function (pattern) {
    for (var n = 0; n < names.length; n++) { if (pattern.test(names[n])) { return n; } }
    return -1;
  };
  var place = find(/^(#|POS)$/);
  var who = find(/^TEAM$/);
  if (who < 0) { who = find(/^(DIVISION|NAME|T_NAME)$/); }
  var figure = $(header).filter('.rankby').index();
  var wanted = [/^BAG WEIGHT$/, /^BAG$/, /^TOTAL$/, /^WEIGHT$/, /^POINTS$/];
  for (var w = 0; figure < 0 && w < wanted.length; w++) { figure = find(wanted[w]); }
  // Ranked by tour results, the points stay in view too.
  var points = find(/^POINTS$/);
  var keys = [place, who, points === figure ? -1 : points, figure].filter(function (k) { return k >= 0; });
  keys.who = who;
  return keys.length >= 2 && keys.length < names.length ? keys : [];
}

// Marks the cells of the other columns, so a compact table hides them; a cell spanning columns
// stays when it covers a key column.
function markExtraColumns(table, keys) {
  $(table.rows).each(function () {
    var column = 0;
    for (var i = 0; i < this.cells.length; i++) {
      var span = this.cells[i].colSpan || 1;
      var key = false;
      for (var c = column; c < column + span; c++) { if (keys.indexOf(c) >= 0) { key = true; } }
      $(this.cells[i]).toggleClass('extracol', !key).toggleClass('whocol', span === 1 && column === keys.who);
      column += span;
    }
  });
}

// Once a reader asked for all columns, the tables that follow the results keep them.
var allColumnsChosen = false;

// On a phone a report starts with its key columns only; a button beside it shows the others.
function compactTable(table) {
  if ($(table).data('compactdone') || allColumnsChosen) { return; }
  var keys = keyColumns(table);
  if (!keys.length) { return; }
  $(table).data('compactdone', true);
  markExtraColumns(table, keys);
  $(table).addClass('compact');
  var button = $('<button type="button" class="morecolumns">All columns</button>');
  button.on('click', function () {
    var compact = !$(table).hasClass('compact');
    allColumnsChosen = !compact;
    $(table).toggleClass('compact', compact);
    button.text(compact ? 'All columns' : 'Fewer columns');
    stickAllTables();
  });
  $(table).before($('<div class="columnchoice"></div>').append(button));
}

function compactTables() {
  if (!isNarrowScreen()) { return; }
  $('table.teamresulttable').each(function () { compactTable(this); });
}

// A countdown the station wrote counts on in the browser; the clock page gets a new one from the
// station every second instead.
function tickCountdowns() {
  $('.countdown[data-left]').each(function () {
    var countdown = $(this);
    if (countdown.closest('#currenttime').length) { return; }
    var end = countdown.data('end');
    if (!end) {
      end = Date.now() + 1000 * parseInt(countdown.attr('data-left'), 10);
      countdown.data('end', end);
    }
    var left = Math.max(0, Math.round((end - Date.now()) / 1000));
    var two = function (n) { return (n < 10 ? '0' : '') + n; };
    countdown.find('.countdowntime').text(Math.floor(left / 3600) + ':' +
      two(Math.floor(left / 60) % 60) + ':' + two(left % 60));
  });
}

// A results page follows the results: it asks for its fragment with the entity tag of the copy it
// shows, every few seconds (the station answers 304 while nothing changed), and swaps the tables
// when they changed. The line above says when it last heard from the station.
function followReport(box) {
  var url = box.getAttribute('data-follow');
  var every = parseInt(box.getAttribute('data-every'), 10) || 3000;
  var tag = null;
  var updated = $(box).prevAll('.reportupdated').first();
  var two = function (n) { return (n < 10 ? '0' : '') + n; };
  var heard = function () {
    var now = new Date();
    updated.text('updated ' + two(now.getHours()) + ':' + two(now.getMinutes()) + ':' +
      two(now.getSeconds()));
  };
  var poll = function () {
    var headers = tag ? { 'If-None-Match': tag } : {};
    fetch(url, { headers: headers, cache: 'no-store', credentials: 'same-origin' })
      .then(function (answer) {
        if (answer.status === 304) { heard(); return null; }
        if (!answer.ok) { return null; }
        var fresh = answer.headers.get('ETag');
        return answer.text().then(function (text) {
          // The first answer is the copy the page came with, unless it changed meanwhile.
          if (text.length && $.trim(text) !== $.trim(box.innerHTML)) {
            box.innerHTML = text;
            prepareTables();
          }
          tag = fresh;
          heard();
        });
      })
      .catch(function () { return null; })
      .then(function () { setTimeout(poll, every); });
  };
  heard();
  setTimeout(poll, every);
}

// Kiosk screens nobody scrolls: a list longer than the screen pages through by itself, a
// screenful of whole rows at a time, and starts again at the top after the last page. A screen
// whose list crawls (the marquee) is left to it.
var kioskPageMilliseconds = window.wsKioskPageMilliseconds || 10000;

// The long dashboard panels end at the bottom of the screen and page through inside it.
var kioskPagedPanels = '#everybody, #categories';

function viewOf(box) {
  if (box) {
    var rect = box.getBoundingClientRect();
    return { top: rect.top, bottom: rect.top + box.clientHeight, at: box.scrollTop,
      end: box.scrollHeight - box.clientHeight, go: function (y) { box.scrollTop = y; } };
  }
  var page = document.scrollingElement || document.documentElement;
  return { top: 0, bottom: window.innerHeight, at: window.scrollY,
    end: page.scrollHeight - window.innerHeight, go: function (y) { window.scrollTo(0, y); } };
}

// A results table's caption row stays at the top of the screen while its rows page past: the
// room it takes there once the row is on top.
function captionAbove(row) {
  var table = $(row).closest('table.teamresulttable')[0];
  if (!table || !table.rows.length || table.rows[0] === row || !$(table.rows[0]).children('th').length) {
    return 0;
  }
  return table.rows[0].getBoundingClientRect().height;
}

// One page on: the first row cut off at the bottom comes to the top; after the last page, the
// first again.
function nextKioskPage(box) {
  var view = viewOf(box);
  if (view.end <= 1) { return; }
  if (view.at >= view.end - 1) { view.go(0); return; }
  var step = view.bottom - view.top;
  $(box || document.body).find('tr').each(function () {
    var rect = this.getBoundingClientRect();
    if (rect.top > view.top + 1 && rect.bottom > view.bottom + 1) {
      step = rect.top - view.top - (box ? 0 : captionAbove(this));
      return false;
    }
    return true;
  });
  view.go(Math.min(view.end, view.at + Math.max(1, Math.floor(step))));
}

// Each long panel ends with the last whole row above the bottom of the screen.
function fitKioskPanels() {
  $(kioskPagedPanels).each(function () {
    var box = this;
    var top = box.getBoundingClientRect().top - box.scrollTop;
    var room = window.innerHeight - (top + window.scrollY) - 8;
    var fits = room;
    $(box).find('tr').each(function () {
      var bottom = this.getBoundingClientRect().bottom - top;
      if (bottom > room) { return false; }
      fits = bottom;
      return true;
    });
    $(box).addClass('kioskpaged').css('max-height', Math.max(100, Math.floor(fits)) + 'px');
  });
}

function pageKioskScreen() {
  if (!$('#kioskscreen').length || $('marquee.myscroll').length) { return; }
  $('html').addClass('kioskpaging');
  fitKioskPanels();
  $(window).on('resize', fitKioskPanels);
  setInterval(function () {
    $(kioskPagedPanels).each(function () { nextKioskPage(this); });
    nextKioskPage(null);
  }, kioskPageMilliseconds);
}

// A team's name in a report opens the team's page; the station finds the team by the name as the
// report shows it.
function linkTeamNames(table) {
  var header = table.rows.length ? table.rows[0].cells : [];
  var column = -1;
  for (var i = 0; i < header.length; i++) {
    if ($(header[i]).text().trim().toUpperCase() === 'TEAM') { column = i; }
  }
  if (column < 0) { return; }
  for (var r = 1; r < table.rows.length; r++) {
    var cell = table.rows[r].cells[column];
    if (!cell || (cell.colSpan || 1) !== 1 || $(cell).find('a').length) { continue; }
    var name = $(cell).text().trim();
    if (!name) { continue; }
    $(cell).wrapInner($('<a class="teamlink"></a>').attr('href', 'teampage?name=' + encodeURIComponent(name)));
  }
}

function linkAllTeamNames() {
  $('table.teamresulttable').each(function () { linkTeamNames(this); });
}

// What every results table gets, on the page and after a followed report was swapped.
function prepareTables() {
  addTableTools();
  linkAllTeamNames();
  compactTables();
  stickAllTables();
}

// The report menu as one select on a phone; the buttons stay for wider screens and readers
// without scripts.
function addReportChoice() {
  $('table.resultsmenu').each(function () {
    var menu = $(this);
    if (menu.prev('select.reportchoice').length) { return; }
    var choice = $('<select class="reportchoice" aria-label="Report"></select>');
    var here = window.location.pathname.split('/').pop();
    menu.find('a').each(function () {
      var target = $(this).attr('href');
      var option = $('<option></option>').val(target).text($(this).text().trim());
      if (target.split('?')[0].split('/').pop() === here) { option.prop('selected', true); }
      choice.append(option);
    });
    choice.on('change', function () { window.location.href = $(this).val(); });
    menu.addClass('haschoice').before(choice);
  });
}

// The category panel's stream numbers its rows straight through; each category starts at 1.
function renumberCategories(panel) {
  var position = 0;
  var category = null;
  $(panel).find('tr').each(function () {
    var cells = this.cells;
    if (cells.length < 3) { return; }
    var name = $(cells[2]).text().trim();
    if (name !== category) { category = name; position = 0; }
    position++;
    if ($(cells[0]).text().trim() !== String(position)) { $(cells[0]).text(position); }
  });
}

// What a discard list row says about its weigh-in, for the confirmation.
function describeWeighIn(row) {
  var table = $(row).closest('table')[0];
  var header = table && table.rows.length ? table.rows[0].cells : [];
  var parts = [];
  var wanted = ['SEQ', 'TEAM', 'SPECIES', 'FISH', 'WEIGHT', 'WEIGHED'];
  // The column names, or their readable captions from the default language file.
  var captions = { SEQ: 'NO.', WEIGHED: 'WEIGHED AT' };
  for (var w = 0; w < wanted.length; w++) {
    for (var i = 0; i < header.length; i++) {
      var name = $(header[i]).text().trim().toUpperCase();
      if ((name === wanted[w] || name === captions[wanted[w]]) && row.cells[i]) {
        var text = $(row.cells[i]).text().trim();
        parts.push(wanted[w] === 'SEQ' ? '#' + text : wanted[w] === 'FISH' ? text + ' fish' : text);
      }
    }
  }
  return parts.join(', ');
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

// Asks the station for the help text of a topic and shows it in the help dialog, titled by the
// text's own title, else by the marker's words.
function showhelp(topic, title) {
  $.ajax({
    type: 'GET',
    url: 'gethelp?' + encodeURIComponent(topic),
    async: true,
    success: function (data) {
      var text = $('<div></div>').html(data);
      var heading = text.find('h2.helptopic').first();
      var shown = heading.length ? heading.text() : title;
      heading.remove();
      if (!shown || shown === '?') { shown = topic.replace(/help$/, ''); }
      $('#helptitle').text(shown);
      $('#helptext').empty().append(text.contents());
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

// The weigh station's scale: the weight field takes a weight only while the scale is stable or
// held ("stable 1.234", "held 1.234", "moving"); Hold freezes it until the weigh-in is stored.
var scaleState = 'moving';

function showscalestate(text) {
  var parts = String(text).trim().split(/\s+/);
  var state = parts[0] === 'stable' || parts[0] === 'held' ? parts[0] : 'moving';
  var weight = state === 'moving' ? '' : (parts[1] || '');
  scaleState = state;
  var label = $('#scalestate');
  label.text(label.attr('data-' + state) || state).attr('class', 'scalestate ' + state);
  var hold = $('#scalehold');
  hold.text(hold.attr(state === 'held' ? 'data-release' : 'data-hold'));
  hold.prop('disabled', state === 'moving');
  if (state !== 'moving') { $('#scalenotice').prop('hidden', true); }
  var field = $('#scaleweight');
  if (field.val() !== weight) {
    field.val(weight);
    if (typeof updatescaleinfo === 'function') { updatescaleinfo('scaleweight'); }
  }
}

// Starts from the state the page was made with, then follows the station's state events.
function followscalestate(initial) {
  showscalestate(initial);
  var source = new EventSource('getscalestate');
  source.onmessage = function (event) { showscalestate(event.data); };
  $('#scalehold').on('click', function () {
    var hold = scaleState === 'held' ? '0' : '1';
    $.ajax({ type: 'GET', url: 'scalehold?hold=' + hold, async: true, success: showscalestate });
  });
  $('#weighstation').on('submit', function (e) {
    if (scaleState === 'moving') {
      e.preventDefault();
      $('#scalenotice').prop('hidden', false);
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
    showhelp(this.id, $(this).text().trim());
  });

  // Discard and Restore in the discard list ask first, naming the weigh-in.
  $(document).on('click', 'a.discardlink', function (e) {
    var question = $(this).text().trim() + ' ' + describeWeighIn($(this).closest('tr')[0]) + '?';
    if (!window.confirm(question)) { e.preventDefault(); }
  });

  addReportChoice();
  if ($('.countdown[data-left]').length) { setInterval(tickCountdowns, 1000); }
  prepareTables();
  $(window).on('resize', stickAllTables);
  if (window.fetch) { $('div.followed[data-follow]').each(function () { followReport(this); }); }
  pageKioskScreen();

  var categories = document.getElementById('categories');
  if (categories && window.MutationObserver) {
    renumberCategories(categories);
    new MutationObserver(function () { renumberCategories(categories); })
      .observe(categories, { childList: true });
  }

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
