// The station's setup page: numbers-only fields, the master id a slave needs, the calculator,
// and after a save the way to the restarted station.
(function () {
  'use strict';

  function byId(id) { return document.getElementById(id); }

  // Numbers-only fields keep their digits.
  document.querySelectorAll('input.digits').forEach(function (input) {
    input.addEventListener('input', function () {
      var digits = input.value.replace(/[^0-9]/g, '');
      if (digits !== input.value) input.value = digits;
    });
  });

  // The master id shows with the mode "Slave" only, red while it is empty.
  var slaveRow = byId('slaveidrow');
  var slaveId = byId('SLAVEID');
  function colourSlaveId() {
    if (slaveId) slaveId.style.background = slaveId.value.trim() === '' ? 'red' : '';
  }
  document.querySelectorAll('input[name="MODE"]').forEach(function (radio) {
    radio.addEventListener('change', function () {
      if (slaveRow) slaveRow.style.display = radio.value === '3' ? '' : 'none';
    });
  });
  if (slaveId) slaveId.addEventListener('input', colourSlaveId);
  var tagFilter = byId('TAGFILTER');
  if (tagFilter) tagFilter.addEventListener('input', colourSlaveId);
  var setupForm = byId('setupform');
  if (setupForm) {
    setupForm.addEventListener('submit', function (event) {
      var slave = document.querySelector('input[name="MODE"]:checked');
      if (slave && slave.value === '3' && slaveId.value.trim() === '') {
        event.preventDefault();
        colourSlaveId();
        slaveId.focus();
      }
    });
  }

  // Calculator: one line per calculation, newest on top.
  var predefined = byId('predefined');
  if (predefined) {
    predefined.addEventListener('change', function () {
      if (predefined.value !== '') byId('expression').value = predefined.value.trim();
    });
    byId('calculate').addEventListener('click', function () {
      var query = 'expression=' + encodeURIComponent(byId('expression').value);
      document.querySelectorAll('input.calcfield').forEach(function (field) {
        query += '&' + field.name + '=' + encodeURIComponent(field.value);
      });
      fetch('setupcalc?' + query).then(function (r) { return r.text(); }).then(function (text) {
        var line = text.replace(/\s+$/, '');
        var results = byId('calcresults');
        results.textContent = line + (results.textContent ? '\n' + results.textContent : '');
      });
    });
    byId('clearresults').addEventListener('click', function () {
      byId('calcresults').textContent = '';
    });
  }

  // The station on a new port takes a link naming the old port as another site's; the address
  // is the station's own, so the move carries no referrer.
  function openWithoutReferrer(address) {
    var link = document.createElement('a');
    link.href = address;
    link.rel = 'noreferrer';
    document.body.appendChild(link);
    link.click();
  }

  // After a save: wait until the station went down and answers again (or, on a new port,
  // simply answers), then open the setup page there.
  var restarting = byId('restarting');
  if (restarting) {
    var port = restarting.getAttribute('data-port');
    var base = location.protocol + '//' + location.hostname + ':' + port + '/';
    var samePort = String(location.port || (location.protocol === 'https:' ? 443 : 80)) === port;
    var sawItDown = !samePort;
    var started = Date.now();
    var probe = function () {
      var image = new Image();
      image.onload = function () {
        if (sawItDown || Date.now() - started > 5000) openWithoutReferrer(base + 'setup');
        else setTimeout(probe, 200);
      };
      image.onerror = function () {
        sawItDown = true;
        setTimeout(probe, 300);
      };
      image.src = base + 'html/favicon-16x16.png?' + Date.now();
    };
    setTimeout(probe, 300);
  }
})();
