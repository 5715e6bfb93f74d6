// The small part of a jQuery-like interface that the option pages and their callers' statements use:
// $(selector).val / attr / prop / append / spinner("value") / select2({data}) / accordion("option",
// "active", i) / submit, and $(function) for code that runs once the page is loaded. Check boxes and radio
// buttons keep their "ischecked" attribute, and inputs their "value" attribute, in step with what the user
// sets; submitting a form records its validity in the "value" attribute of #is_validated.
(function () {
  "use strict";

  function Nodes(nodes) {
    this.nodes = nodes;
    this.length = nodes.length;
  }

  function isToggle(n) {
    return n.tagName === "INPUT" && (n.type === "checkbox" || n.type === "radio");
  }

  function syncToggle(n) {
    if (n.type === "radio" && n.name) {
      document.querySelectorAll('input[type="radio"][name="' + n.name + '"]').forEach(function (r) {
        r.setAttribute("ischecked", r.checked ? "true" : "false");
      });
    } else {
      n.setAttribute("ischecked", n.checked ? "true" : "false");
    }
  }

  Nodes.prototype.each = function (f) {
    this.nodes.forEach(f);
    return this;
  };
  Nodes.prototype.val = function (v) {
    if (v === undefined) return this.nodes.length ? this.nodes[0].value : undefined;
    return this.each(function (n) {
      n.value = String(v);
      n.setAttribute("value", String(v));
    });
  };
  Nodes.prototype.attr = function (name, v) {
    if (v === undefined) return this.nodes.length ? this.nodes[0].getAttribute(name) : undefined;
    return this.each(function (n) {
      n.setAttribute(name, String(v));
      if (name === "ischecked" && isToggle(n)) n.checked = String(v) === "true";
    });
  };
  Nodes.prototype.prop = function (name, v) {
    if (v === undefined) return this.nodes.length ? this.nodes[0][name] : undefined;
    return this.each(function (n) {
      n[name] = v;
      if (name === "checked" && isToggle(n)) syncToggle(n);
    });
  };
  Nodes.prototype.append = function (html) {
    return this.each(function (n) {
      n.insertAdjacentHTML("beforeend", String(html));
    });
  };
  Nodes.prototype.spinner = function (op, v) {
    return op === "value" ? this.val(v) : this;
  };
  Nodes.prototype.select2 = function (options) {
    var data = (options && options.data) || [];
    return this.each(function (select) {
      select.innerHTML = "";
      data.forEach(function (item) {
        var o = document.createElement("option");
        o.value = item.id;
        o.textContent = item.text;
        select.appendChild(o);
      });
    });
  };
  Nodes.prototype.accordion = function (op, name, index) {
    if (op !== "option" || name !== "active") return this;
    return this.each(function (acc) {
      acc.querySelectorAll(":scope > details").forEach(function (d, i) {
        d.open = i === index;
      });
    });
  };
  Nodes.prototype.submit = function () {
    return this.each(function (form) {
      form.dispatchEvent(new Event("submit", { bubbles: true, cancelable: true }));
    });
  };

  window.$ = function (selector) {
    if (typeof selector === "function") {
      if (document.readyState === "loading") document.addEventListener("DOMContentLoaded", selector);
      else selector();
      return undefined;
    }
    return new Nodes(Array.prototype.slice.call(document.querySelectorAll(selector)));
  };

  // The caller's values: a list of steps, applied in order. Texts go into values, attributes and text
  // nodes only, never into markup, so a name shows as written.
  window.kestSetOptions = function (steps) {
    function byId(id) {
      return document.getElementById(id);
    }
    function fire(n) {
      n.dispatchEvent(new Event("change", { bubbles: true }));
    }
    steps.forEach(function (s) {
      var kind = s[0];
      if (kind === "accordion") {
        $("#accordion").accordion("option", "active", s[1]);
        return;
      }
      var n = byId(s[1]);
      if (!n) return;
      if (kind === "val" || kind === "font") {
        if (n.tagName === "SELECT" && !Array.prototype.some.call(n.options, function (o) {
              return o.value === String(s[2]);
            })) {
          var o = document.createElement("option");
          o.value = String(s[2]);
          o.textContent = String(s[2]);
          n.appendChild(o);
        }
        n.value = String(s[2]);
        n.setAttribute("value", String(s[2]));
        if (s[3]) fire(n);
      } else if (kind === "checked") {
        n.checked = !!s[2];
        n.setAttribute("ischecked", s[2] ? "true" : "false");
      } else if (kind === "disabled") {
        n.disabled = !!s[2];
      } else if (kind === "range") {
        // The step is what the arrows move by; any value in range stays valid.
        n.setAttribute("min", String(s[2]));
        n.setAttribute("max", String(s[3]));
        n.setAttribute("step", "any");
        n.setAttribute("data-step", String(s[4]));
      } else if (kind === "src") {
        n.setAttribute("src", String(s[2]));
      } else if (kind === "row") {
        var r = s[2];
        var tr = document.createElement("tr");
        tr.setAttribute("marker_shape", r.shape);
        tr.setAttribute("color", r.color);
        tr.setAttribute("value", r.value);
        var mark = document.createElement("td");
        if (r.glyph) {
          var a = document.createElement("a");
          a.style.color = r.glyphColor;
          a.innerHTML = r.glyph.replace(/[^&#0-9a-zA-Z;]/g, "");
          mark.appendChild(a);
        } else {
          mark.innerHTML = "&emsp;";
        }
        var name = document.createElement("td");
        name.textContent = r.value;
        tr.appendChild(mark);
        tr.appendChild(name);
        n.appendChild(tr);
      }
    });
  };

  document.addEventListener("change", function (e) {
    var t = e.target;
    if (isToggle(t)) syncToggle(t);
    else if ("value" in t && t.setAttribute) t.setAttribute("value", t.value);
  });
  document.addEventListener("input", function (e) {
    var t = e.target;
    if (!isToggle(t) && "value" in t && t.setAttribute) t.setAttribute("value", t.value);
  });
  document.addEventListener(
    "submit",
    function (e) {
      e.preventDefault();
      var form = e.target;
      var ok = form.checkValidity ? form.checkValidity() : true;
      var marker = document.getElementById("is_validated");
      if (marker) marker.setAttribute("value", ok ? "true" : "false");
      if (!ok && form.reportValidity) form.reportValidity();
    },
    true
  );
  document.addEventListener("DOMContentLoaded", function () {
    document.querySelectorAll("input").forEach(function (n) {
      if (isToggle(n)) n.setAttribute("ischecked", n.checked ? "true" : "false");
    });
  });
})();
