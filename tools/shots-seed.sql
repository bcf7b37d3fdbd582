-- Loaded by scripts/screenshots on its own copy of the demo database: an open
-- cash period of Ana Souza (user 1, company 1) since three hours ago, with
-- vouchers paid in cash, by card and on credit, and a withdrawal, so that the
-- daily cash summary has something to show on every page.
SET @cx = (SELECT COALESCE(MAX(id), 0) + 1 FROM caixas WHERE empresa = 1);
SET @fl = (SELECT COALESCE(MAX(id), 0) FROM fluxocaixa WHERE empresa = 1);
SET @at = (SELECT COALESCE(MAX(id), 0) FROM atendimento WHERE empresa = 1);
SET @rc = (SELECT COALESCE(MAX(id), 0) FROM receber WHERE empresa = 1);
SET @ab = NOW() - INTERVAL 3 HOUR;

INSERT INTO caixas (id, empresa, usuario, dthabertura, status) VALUES (@cx, 1, 1, @ab, 0);

INSERT INTO atendimento (id, empresa, empatendimento, cliente, empcliente, parceiro, valor, comissao, total, status, codbarras, dthcadastro, usucad) VALUES
  (@at + 1, 1, 1, 4, 1, 4, 63.50, 12.00, 75.50, 1, CONCAT(@at + 1, '001'), @ab + INTERVAL 25 MINUTE, 1),
  (@at + 2, 1, 1, 6, 1, 6, 61.50, 21.00, 82.50, 1, CONCAT(@at + 2, '001'), @ab + INTERVAL 50 MINUTE, 1),
  (@at + 3, 1, 1, 72, 1, 2, 194.00, 45.50, 251.48, 1, CONCAT(@at + 3, '001'), @ab + INTERVAL 80 MINUTE, 1),
  (@at + 4, 1, 1, 125, 1, 5, 147.00, 35.00, 184.50, 1, CONCAT(@at + 4, '001'), @ab + INTERVAL 110 MINUTE, 1),
  (@at + 5, 1, 1, 51, 1, 1, 34.50, 13.50, 48.00, 1, CONCAT(@at + 5, '001'), @ab + INTERVAL 140 MINUTE, 1);

INSERT INTO iatendimento (id, atendimento, empresa, empatendimento, parceiro, medico, medico2, valor, comissao, total) VALUES
  (1, @at + 1, 1, 1, 4, 0, 0, 63.50, 12.00, 75.50),
  (1, @at + 2, 1, 1, 6, 3, 0, 61.50, 21.00, 82.50),
  (1, @at + 3, 1, 1, 2, 1, 0, 194.00, 45.50, 239.50),
  (1, @at + 4, 1, 1, 5, 0, 0, 147.00, 35.00, 182.00),
  (1, @at + 5, 1, 1, 1, 0, 0, 34.50, 13.50, 48.00);

INSERT INTO fluxocaixa (id, empresa, tpcaixa, caixa, dthlanc, lancamento, historico, tipo, valor, tiplanc) VALUES
  (@fl + 1, 1, 1, @cx, @ab, CONCAT('CX-', @cx), 'SALDO INICIAL', 'C', 100.00, 1),
  (@fl + 2, 1, 1, @cx, @ab + INTERVAL 25 MINUTE, CONCAT(@at + 1, '001'), CONCAT('FICHA ', @at + 1, '001'), 'C', 75.50, 0),
  (@fl + 3, 1, 1, @cx, @ab + INTERVAL 50 MINUTE, CONCAT(@at + 2, '001'), CONCAT('FICHA ', @at + 2, '001'), 'C', 82.50, 0),
  (@fl + 4, 1, 1, @cx, @ab + INTERVAL 95 MINUTE, 'SANGRIA', 'SANGRIA ENTREGUE À GERÊNCIA', 'D', 120.00, 0),
  (@fl + 5, 1, 1, @cx, @ab + INTERVAL 140 MINUTE, CONCAT(@at + 5, '001'), CONCAT('FICHA ', @at + 5, '001'), 'C', 48.00, 0);

INSERT INTO receber (id, empresa, lancamento, empcliente, cliente, tipo, plano, dtlanc, dtvenc, parcela, valor, recebido, historico) VALUES
  (@rc + 1, 1, CONCAT(@at + 3, '001'), 1, 72, 0, 2, @ab + INTERVAL 80 MINUTE, DATE(@ab) + INTERVAL 30 DAY, 1, 251.48, 0, CONCAT('FICHA ', @at + 3, '001')),
  (@rc + 2, 1, CONCAT(@at + 4, '001'), 1, 125, 0, 3, @ab + INTERVAL 110 MINUTE, DATE(@ab), 1, 184.50, 1, CONCAT('FICHA ', @at + 4, '001'));

-- The drawer counted at the closing of Ana's earlier periods (the first two
-- closed before counts were kept): a few small shortages and one over, so that
-- the list of closed periods shows a pattern.
INSERT INTO caixacontagem (empresa, caixa, plano, esperado, contado, diferenca, usucad, dthcad)
SELECT cx.empresa, cx.id, 1, s.saldo, s.saldo + d.delta, d.delta, cx.usuario, cx.dthfechamento
  FROM caixas cx
  JOIN (SELECT caixa, SUM(CASE WHEN tipo = 'C' THEN valor ELSE -valor END) AS saldo
          FROM fluxocaixa WHERE empresa = 1 AND tpcaixa = 1 GROUP BY caixa) s ON s.caixa = cx.id
  JOIN (SELECT 3 AS id, -2.50 AS delta UNION ALL SELECT 4, 0 UNION ALL SELECT 5, 1.00 UNION ALL SELECT 6, 0
        UNION ALL SELECT 7, -15.00 UNION ALL SELECT 8, 0 UNION ALL SELECT 9, -0.50 UNION ALL SELECT 10, -3.20
        UNION ALL SELECT 11, -20.00) d ON d.id = cx.id
 WHERE cx.empresa = 1 AND cx.status = 1;
